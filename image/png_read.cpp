#include "image/png_read.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/image_failure.h"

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

Failure cutShort()
{
    return {kImageCutShort};
}

Failure damaged(const std::string& what)
{
    return damagedImage("PNG", what);
}

// libspng stops once it has the last row: the rest of the zlib stream, its Adler-32 and pixel
// data past the image go unread, and a file may end inside IEND. One walk over the chunks
// (read and checked by libspng up to there) inflates the IDAT data once more: the stream must
// end, its Adler-32 right, exactly at the end of the pixel data and hold exactly the scanlines;
// a whole IEND must follow. What is wrong, or nothing.
std::optional<Failure> pixelDataProblem(const std::uint8_t* bytes, std::size_t size, const spng_ihdr& header)
{
    const std::uint64_t expected = scanlineBytes(header);
    z_stream z{};
    if (const int status = inflateInit(&z); status != Z_OK)
        return status == Z_MEM_ERROR ? Failure{kNoMemoryForImage} : damaged(std::string("zlib's inflateInit failed: ") + zError(status));
    const std::unique_ptr<z_stream, InflateEnd> ending(&z);
    std::vector<std::uint8_t> sink(std::size_t{1} << 16);
    int status = Z_OK;
    std::uint64_t inflated = 0;
    std::size_t at = sizeof kSignature;
    const Failure tooMuch = damaged("more pixel data than the image holds");
    while (size - at >= 8) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (size - at < 12 + length) return cutShort();
        const std::uint8_t* kind = bytes + at + 4;
        if (std::equal(kind, kind + 4, "IEND")) {
            if (status == Z_STREAM_END && inflated == expected) return std::nullopt;
            return damaged(status == Z_STREAM_END ? "less pixel data than the image holds" : "the pixel data's zlib stream does not end");
        }
        if (std::equal(kind, kind + 4, "IDAT")) {
            z.next_in = const_cast<std::uint8_t*>(bytes + at + 8);
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0) {
                if (status == Z_STREAM_END) return damaged("data after the end of the pixel data's zlib stream");
                z.next_out = sink.data();
                z.avail_out = static_cast<uInt>(sink.size());
                status = inflate(&z, Z_NO_FLUSH);
                if (status == Z_MEM_ERROR) return Failure{kNoMemoryForImage};
                if (status != Z_OK && status != Z_STREAM_END)
                    return damaged(std::string("the pixel data's zlib stream is broken (") + (z.msg ? z.msg : zError(status)) + ")");
                inflated += sink.size() - z.avail_out;
                if (inflated > expected) return tooMuch;
            }
        }
        at += 12 + length;
    }
    return cutShort();
}

// What libspng's error says of the file.
Failure spngFailure(int error)
{
    switch (error) {
    case SPNG_IO_EOF:
    case SPNG_EOF: return cutShort();
    case SPNG_EIDAT_TOO_SHORT: return damaged("less pixel data than the image holds");
    case SPNG_EMEM: return {kNoMemoryForImage};
    case SPNG_ECHUNK_CRC: return damaged("a chunk's CRC is wrong");
    case SPNG_ECHUNK_POS:
    case SPNG_ENOIHDR: return damaged("its chunks are out of order");
    case SPNG_ECHUNK_LIMITS: return damaged("a chunk inflates past the 16 MiB limit");
    case SPNG_EZLIB:
    case SPNG_EIDAT_STREAM: return damaged("the pixel data's zlib stream is broken");
    default: break;
    }
    if (error >= SPNG_EDUP_PLTE && error <= SPNG_EDUP_EXIF) return damaged("a chunk appears twice");
    return damaged(spng_strerror(error));
}

std::uint32_t bigEndian32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The first whole chunk whose CRC is wrong, named by its type: libspng checks a chunk's CRC
// only at its end, so a flipped byte of pixel data breaks the zlib stream before its CRC is
// read, and the CRC is the cause to say.
std::optional<std::string> firstBadCrc(const std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t at = sizeof kSignature; size - at >= 12;) {
        const std::size_t length = bigEndian32(bytes + at);
        if (size - at - 12 < length) return std::nullopt;
        const auto crc = crc32(0, bytes + at + 4, static_cast<uInt>(length + 4));
        if (crc != bigEndian32(bytes + at + 8 + length)) return std::string(reinterpret_cast<const char*>(bytes) + at + 4, 4);
        at += 12 + length;
    }
    return std::nullopt;
}

// spngFailure, or a wrong CRC found before the place libspng stopped.
Failure decodeFailure(const std::uint8_t* bytes, std::size_t size, int error)
{
    if (error != SPNG_EMEM && error != SPNG_ECHUNK_LIMITS)
        if (const std::optional<std::string> chunk = firstBadCrc(bytes, size))
            return damaged("the CRC of its " + *chunk + " chunk is wrong");
    return spngFailure(error);
}

}  // namespace

bool looksLikePng(const std::uint8_t* bytes, std::size_t size)
{
    return size >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, bytes);
}

Result<DecodedImage> decodePng(const std::uint8_t* bytes, std::size_t size)
{
    if (!looksLikePng(bytes, size)) return notAnImage(bytes, size);
    const Context context(spng_ctx_new(0));
    spng_ctx* c = context.get();
    if (!c) return Failure{kNoMemoryForImage};
    // The size the header claims, when it is over the pixel limit: said before libspng refuses
    // a side past its own limit.
    if (size >= 24 && std::equal(bytes + 12, bytes + 16, "IHDR")) {
        const std::int64_t width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
        if (width > 0 && height > 0 && width > kMaxImagePixels / height) return overPixelLimit(width, height);
    }
    // Every check on: a bad CRC in any chunk fails the file.
    for (const int error : {spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR), spng_set_chunk_limits(c, kChunkLimit, kChunkLimit),
                            spng_set_image_limits(c, static_cast<std::uint32_t>(kMaxImagePixels), static_cast<std::uint32_t>(kMaxImagePixels)),
                            spng_set_png_buffer(c, bytes, size)})
        if (error != 0) return spngFailure(error);
    spng_ihdr header{};
    if (const int error = spng_get_ihdr(c, &header); error != 0) return decodeFailure(bytes, size, error);
    const std::int64_t pixels = std::int64_t{header.width} * header.height;
    if (header.width == 0 || header.height == 0) return damaged("a size of 0");
    if (pixels > kMaxImagePixels) return overPixelLimit(header.width, header.height);
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(pixels) * channels(header.color_type) * header.bit_depth / 8;
    if (pixelBytes / kMostDeflateRatio > size) return cutShort();
    const bool wide = header.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    std::size_t length = 0;
    if (const int error = spng_decoded_image_size(c, format, &length); error != 0) return decodeFailure(bytes, size, error);
    try {
        std::vector<std::uint8_t> samples(length);
        if (const int error = spng_decode_image(c, samples.data(), samples.size(), format, SPNG_DECODE_TRNS); error != 0)
            return decodeFailure(bytes, size, error);
        // libspng stops once it has the last row, before the CRC of the IDAT holding it: read on
        // to IEND, so that every chunk's CRC and limits are checked, then the pixel data itself.
        if (const int error = spng_decode_chunks(c); error != 0) return decodeFailure(bytes, size, error);
        if (std::optional<Failure> problem = pixelDataProblem(bytes, size, header)) return *problem;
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
        return Failure{kNoMemoryForImage};
    }
}
