#include "platform/png_read.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// No chunk we read comes near this; a text or profile chunk that would inflate past it fails
// the file instead of taking the memory.
constexpr std::size_t kChunkLimit = std::size_t{16} << 20;

constexpr std::uint32_t kOpaqueFrom = 128;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// 16 bits to 8 by rounding, as image editors do.
std::uint32_t rounded(std::uint16_t v)
{
    return (std::uint32_t{v} * 255 + 32767) / 65535;
}

}  // namespace

bool looksLikePng(const std::uint8_t* bytes, std::size_t size)
{
    return size >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, bytes);
}

std::optional<DecodedImage> decodePng(const std::uint8_t* bytes, std::size_t size)
{
    if (!looksLikePng(bytes, size)) return std::nullopt;
    const Context context(spng_ctx_new(0));
    spng_ctx* c = context.get();
    if (!c) return std::nullopt;
    // Every check on: a bad CRC in any chunk fails the file.
    if (spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR) != 0 ||
        spng_set_chunk_limits(c, kChunkLimit, kChunkLimit) != 0 ||
        spng_set_image_limits(c, static_cast<std::uint32_t>(kMaxImagePixels), static_cast<std::uint32_t>(kMaxImagePixels)) != 0 ||
        spng_set_png_buffer(c, bytes, size) != 0)
        return std::nullopt;
    spng_ihdr header{};
    if (spng_get_ihdr(c, &header) != 0) return std::nullopt;
    const std::int64_t pixels = std::int64_t{header.width} * header.height;
    if (header.width == 0 || header.height == 0 || pixels > kMaxImagePixels) return std::nullopt;
    const bool wide = header.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    std::size_t length = 0;
    if (spng_decoded_image_size(c, format, &length) != 0) return std::nullopt;
    try {
        std::vector<std::uint8_t> samples(length);
        if (spng_decode_image(c, samples.data(), samples.size(), format, SPNG_DECODE_TRNS) != 0) return std::nullopt;
        DecodedImage image{static_cast<int>(header.width), static_cast<int>(header.height), {}};
        image.pixels.resize(static_cast<std::size_t>(pixels));
        image.opaque.resize(static_cast<std::size_t>(pixels));
        const auto put = [&image](std::size_t i, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
            image.opaque[i] = a >= kOpaqueFrom;
            image.pixels[i] = image.opaque[i] ? r << 16 | g << 8 | b : 0;
        };
        if (wide) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(samples.data());
            for (std::size_t i = 0; i < image.pixels.size(); ++i, s += 4)
                put(i, rounded(s[0]), rounded(s[1]), rounded(s[2]), rounded(s[3]));
        } else {
            const std::uint8_t* s = samples.data();
            for (std::size_t i = 0; i < image.pixels.size(); ++i, s += 4) put(i, s[0], s[1], s[2], s[3]);
        }
        return image;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
