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

// Deflate gives at most 258 bytes for 2 bits, so a file smaller than a 1032nd of its pixel
// bytes cannot hold them: refused before the buffers are sized from the header.
constexpr std::uint64_t kMostDeflateRatio = 1032;

int channels(std::uint8_t colourType)
{
    switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
    }
}

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// 16 bits to 8 by rounding, as image editors do.
std::uint32_t rounded(std::uint16_t v)
{
    return (std::uint32_t{v} * 255 + 32767) / 65535;
}

// libspng takes a file that ends inside IEND's CRC; we want all of IEND there. The chunks up to
// it were read and checked by then, so only their lengths are walked.
bool endsWithWholeIend(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t at = sizeof kSignature;
    while (size - at >= 8) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (std::equal(bytes + at + 4, bytes + at + 8, "IEND")) return size - at >= 12 + length;
        if (size - at < 12 + length) return false;
        at += 12 + length;
    }
    return false;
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
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(pixels) * channels(header.color_type) * header.bit_depth / 8;
    if (pixelBytes / kMostDeflateRatio > size) return std::nullopt;
    const bool wide = header.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    std::size_t length = 0;
    if (spng_decoded_image_size(c, format, &length) != 0) return std::nullopt;
    try {
        std::vector<std::uint8_t> samples(length);
        if (spng_decode_image(c, samples.data(), samples.size(), format, SPNG_DECODE_TRNS) != 0) return std::nullopt;
        // libspng stops once it has the last row, before the CRC of the IDAT holding it: read on
        // to IEND, so that every chunk's CRC and limits are checked and a file cut short after
        // its pixels fails too.
        if (spng_decode_chunks(c) != 0 || !endsWithWholeIend(bytes, size)) return std::nullopt;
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
