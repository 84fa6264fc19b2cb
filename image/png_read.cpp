#include "image/png_read.h"

#include <spng.h>
#include <zlib.h>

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

// The bytes of the image's scanlines as the header says: a filter byte and the packed samples
// of each row, pass by pass for Adam7.
std::uint64_t scanlineBytes(const spng_ihdr& h)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(channels(h.color_type)) * h.bit_depth;
    const auto rows = [bits](std::uint64_t width, std::uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (h.interlace_method == 0) return rows(h.width, h.height);
    constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};  // x, y, dx, dy
    std::uint64_t total = 0;
    for (const auto& [x, y, dx, dy] : kPasses)
        total += rows(h.width > x ? (h.width - x + dx - 1) / dx : 0, h.height > y ? (h.height - y + dy - 1) / dy : 0);
    return total;
}

struct InflateEnd {
    void operator()(z_stream* z) const { inflateEnd(z); }
};

// libspng stops once it has the last row: the rest of the zlib stream, its Adler-32 and pixel
// data past the image go unread, and a file may end inside IEND. One walk over the chunks
// (read and checked by libspng up to there) inflates the IDAT data once more: the stream must
// end, its Adler-32 right, exactly at the end of the pixel data and hold exactly the scanlines;
// a whole IEND must follow.
bool pixelDataIsExact(const std::uint8_t* bytes, std::size_t size, const spng_ihdr& header)
{
    const std::uint64_t expected = scanlineBytes(header);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    const std::unique_ptr<z_stream, InflateEnd> ending(&z);
    std::vector<std::uint8_t> sink(std::size_t{1} << 16);
    int status = Z_OK;
    std::uint64_t inflated = 0;
    std::size_t at = sizeof kSignature;
    while (size - at >= 8) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (size - at < 12 + length) return false;
        const std::uint8_t* kind = bytes + at + 4;
        if (std::equal(kind, kind + 4, "IEND")) return status == Z_STREAM_END && inflated == expected;
        if (std::equal(kind, kind + 4, "IDAT")) {
            z.next_in = const_cast<std::uint8_t*>(bytes + at + 8);
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0) {
                if (status == Z_STREAM_END) return false;  // data after the end of the stream
                z.next_out = sink.data();
                z.avail_out = static_cast<uInt>(sink.size());
                status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END) return false;
                inflated += sink.size() - z.avail_out;
                if (inflated > expected) return false;
            }
        }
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
        // to IEND, so that every chunk's CRC and limits are checked, then the pixel data itself.
        if (spng_decode_chunks(c) != 0 || !pixelDataIsExact(bytes, size, header)) return std::nullopt;
        DecodedImage image{static_cast<int>(header.width), static_cast<int>(header.height), {}, {}, 0};
        image.pixels.resize(static_cast<std::size_t>(pixels));
        image.opaque.resize(static_cast<std::size_t>(pixels));
        const auto put = [&image](std::size_t i, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
            image.opaque[i] = a >= kOpaqueFrom;
            image.pixels[i] = image.opaque[i] ? r << 16 | g << 8 | b : 0;
            image.halfTransparent += a > 0 && a < 255;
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
