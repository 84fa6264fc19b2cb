#include "image/bmp_read.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "image/image_failure.h"

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr std::uint32_t kDefaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};  // 5 bits each
constexpr std::uint32_t kDefaultMasks32[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Reads little-endian fields; every offset is checked against the size before use.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    bool has(std::size_t at, std::size_t count) const { return at <= size && count <= size - at; }
    std::uint32_t u16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    std::uint32_t u32(std::size_t at) const
    {
        return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
               std::uint32_t{data[at + 3]} << 24;
    }
};

struct Header {
    std::int64_t width = 0, height = 0;  // height as stored: negative for top-down rows
    std::uint32_t bitsPerPixel = 0, compression = kRgb, coloursUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    std::size_t paletteAt = 0, paletteEntryBytes = 4, pixelsAt = 0;
};

// One channel of a masked pixel, scaled to 8 bits.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t most = mask >> shift;
    const std::uint64_t v = (value & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + most / 2) / most);
}

const char* const kBmp = "BMP";

Failure cutShort()
{
    return {kImageCutShort};
}

Failure kindNotRead(const std::string& what)
{
    return {"a BMP file of a kind not read (" + what + ")"};
}

Result<Header> readHeader(const Bytes& b)
{
    if (!b.has(0, 2) || b.data[0] != 'B' || b.data[1] != 'M') return notAnImage(b.data, b.size);
    if (!b.has(0, 18)) return cutShort();
    Header h;
    h.pixelsAt = b.u32(10);
    const std::uint32_t headerSize = b.u32(14);
    if (headerSize == 12) {
        if (!b.has(14, 12)) return cutShort();
        h.width = b.u16(18);
        h.height = b.u16(20);
        h.bitsPerPixel = b.u16(24);
        h.paletteAt = 26;
        h.paletteEntryBytes = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (!b.has(14, headerSize)) return cutShort();
        h.width = static_cast<std::int32_t>(b.u32(18));
        h.height = static_cast<std::int32_t>(b.u32(22));
        h.bitsPerPixel = b.u16(28);
        h.compression = b.u32(30);
        h.coloursUsed = b.u32(46);
        h.paletteAt = 14 + headerSize;
        if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
            // A 40-byte header is followed by the masks; longer ones hold them.
            const std::size_t at = 54;
            if (headerSize == 40) h.paletteAt += h.compression == kBitfields ? 12 : 16;
            if (!b.has(at, 12)) return cutShort();
            for (int c = 0; c < 3; ++c) h.masks[c] = b.u32(at + 4 * c);
        }
    } else {
        return kindNotRead("an info header of " + std::to_string(headerSize) + " bytes");
    }
    return h;
}

// What is wrong with the size and kind the header gives, or nothing.
std::optional<Failure> checkGeometry(Header& h)
{
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width < 1 || h.height == 0)
        return damagedImage(kBmp, "a size of " + std::to_string(h.width) + " x " + std::to_string(rows));
    if (h.width * rows > kMaxImagePixels) return overPixelLimit(h.width, rows);
    bool read = false;
    switch (h.compression) {
    case kRgb:
        if (h.bitsPerPixel == 16) std::copy_n(kDefaultMasks16, 3, h.masks);
        if (h.bitsPerPixel == 32) std::copy_n(kDefaultMasks32, 3, h.masks);
        read = h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 || h.bitsPerPixel == 16 ||
               h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
        break;
    case kRle8:
    case kRle4:
        // Compressed rows are always bottom-up.
        if (h.height < 0) return damagedImage(kBmp, "run-length rows stored top-down");
        read = h.bitsPerPixel == (h.compression == kRle8 ? 8u : 4u);
        break;
    case kBitfields:
    case kAlphaBitfields:
        read = h.bitsPerPixel == 16 || h.bitsPerPixel == 32;
        break;
    default:
        break;
    }
    if (read) return std::nullopt;
    return kindNotRead(std::to_string(h.bitsPerPixel) + " bits a pixel, compression " + std::to_string(h.compression));
}

// Palette colours as 0x00RRGGBB; empty for images without one.
Result<std::vector<std::uint32_t>> readPalette(const Bytes& b, const Header& h)
{
    std::vector<std::uint32_t> palette;
    if (h.bitsPerPixel > 8) return palette;
    const std::uint32_t most = 1u << h.bitsPerPixel;
    const std::uint32_t count = h.coloursUsed == 0 || h.coloursUsed > most ? most : h.coloursUsed;
    if (!b.has(h.paletteAt, std::size_t{count} * h.paletteEntryBytes)) return cutShort();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = b.data + h.paletteAt + std::size_t{i} * h.paletteEntryBytes;
        palette.push_back(std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0]);
    }
    return palette;
}

std::int64_t rowBytesOf(const Header& h)
{
    return (h.width * h.bitsPerPixel + 31) / 32 * 4;
}

// One row of an uncompressed image, `in` its bytes as stored, into `to` (width pixels); false
// for an index past the palette.
bool decodeRow(const std::uint8_t* in, const Header& h, const std::vector<std::uint32_t>& palette, int width,
               std::uint32_t* to)
{
    const int bits = static_cast<int>(h.bitsPerPixel);
    // One loop per kind of row: no choice of kind for every pixel.
    switch (bits) {
    case 1:
    case 4:
    case 8:
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            const std::uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= palette.size()) return false;
            to[x] = palette[index];
        }
        return true;
    case 16:
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = in[2 * x] | std::uint32_t{in[2 * x + 1]} << 8;
            to[x] = channel(v, h.masks[0]) << 16 | channel(v, h.masks[1]) << 8 | channel(v, h.masks[2]);
        }
        return true;
    case 32:
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = in + 4 * x;
            const std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            to[x] = channel(v, h.masks[0]) << 16 | channel(v, h.masks[1]) << 8 | channel(v, h.masks[2]);
        }
        return true;
    default: {  // 24
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four pixels from three words: blue, green, red bytes are 0x00RRGGBB read
            // little-endian, each pixel's three bytes cut from the words it spans.
            for (; x + 4 <= width; x += 4) {
                std::uint32_t w[3];
                std::memcpy(w, in + 3 * x, sizeof w);
                to[x] = w[0] & 0xFFFFFF;
                to[x + 1] = w[0] >> 24 | (w[1] & 0xFFFF) << 8;
                to[x + 2] = w[1] >> 16 | (w[2] & 0xFF) << 16;
                to[x + 3] = w[2] >> 8;
            }
        }
        for (; x < width; ++x)
            to[x] = std::uint32_t{in[3 * x + 2]} << 16 | std::uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
        return true;
    }
    }
}

// Where stored row `row` goes in the image: bottom-up files store the last row first.
std::uint32_t* rowOfImage(const Header& h, DecodedImage& out, int row)
{
    const int y = h.height > 0 ? out.height - 1 - row : row;
    return out.pixels.data() + static_cast<std::size_t>(y) * out.width;
}

Failure indexPastPalette()
{
    return damagedImage(kBmp, "a colour index past its palette");
}

// What is wrong with the rows, or nothing.
std::optional<Failure> decodeRows(const Bytes& b, const Header& h, const std::vector<std::uint32_t>& palette, DecodedImage& out)
{
    const std::int64_t rowBytes = rowBytesOf(h);
    if (!b.has(h.pixelsAt, static_cast<std::size_t>(rowBytes * out.height))) return cutShort();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int row = 0; row < out.height; ++row) {
        const std::uint8_t* in = b.data + h.pixelsAt + static_cast<std::size_t>(rowBytes) * row;
        if (!decodeRow(in, h, palette, out.width, rowOfImage(h, out, row))) return indexPastPalette();
    }
    return std::nullopt;
}

// Run-length rows, bottom-up. Pixels that the stream skips stay black. Runs past the end of a
// row or of the image, indices past the palette and a stream that stops early are refused: what
// is wrong, or nothing.
std::optional<Failure> decodeRunLengths(const Bytes& b, const Header& h, const std::vector<std::uint32_t>& palette, DecodedImage& out)
{
    if (h.pixelsAt >= b.size) return cutShort();
    // A run of two bytes paints at most 255 pixels: a larger image is not held by this file.
    if (h.width * out.height > static_cast<std::int64_t>(b.size - h.pixelsAt) * 128) return cutShort();
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    const bool four = h.compression == kRle4;
    std::size_t at = h.pixelsAt;
    std::int64_t x = 0, y = 0;  // y counts rows from the bottom
    std::optional<Failure> problem;
    auto put = [&](std::uint32_t index) {
        if (index >= palette.size()) problem = indexPastPalette();
        else if (y >= out.height) problem = damagedImage(kBmp, "a run past the end of the image");
        else if (x >= out.width) problem = damagedImage(kBmp, "a run past the end of its row");
        if (problem) return false;
        out.pixels[static_cast<std::size_t>(out.height - 1 - y) * out.width + x++] = palette[index];
        return true;
    };
    for (;;) {
        if (!b.has(at, 2)) return cutShort();
        const std::uint32_t count = b.data[at], value = b.data[at + 1];
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                if (!put(four ? (i % 2 ? value & 0x0F : value >> 4) : value)) return problem;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return std::nullopt;
        } else if (value == 2) {
            if (!b.has(at, 2)) return cutShort();
            x += b.data[at];
            y += b.data[at + 1];
            at += 2;
            if (x > out.width || y > out.height) return damagedImage(kBmp, "a jump past the end of the image");
        } else {
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (!b.has(at, bytes)) return cutShort();
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::uint8_t byte = b.data[at + (four ? i / 2 : i)];
                if (!put(four ? (i % 2 ? byte & 0x0F : byte >> 4) : byte)) return problem;
            }
            at += (bytes + 1) / 2 * 2;  // absolute runs are padded to whole words
        }
    }
}

// What the headers and palette say, read from the file's first bytes: the image still without
// its pixels.
struct Start {
    Header header;
    std::vector<std::uint32_t> palette;
    DecodedImage out;
};

Result<Start> startDecoding(const Bytes& b)
{
    Result<Header> header = readHeader(b);
    if (!header) return header.failure();
    if (std::optional<Failure> problem = checkGeometry(*header)) return *problem;
    Result<std::vector<std::uint32_t>> palette = readPalette(b, *header);
    if (!palette) return palette.failure();
    Start start{*header, std::move(*palette), {}};
    start.out.width = static_cast<int>(header->width);
    start.out.height = static_cast<int>(header->height < 0 ? -header->height : header->height);
    return start;
}

bool runLengths(const Header& h)
{
    return h.compression == kRle8 || h.compression == kRle4;
}

}  // namespace

Result<DecodedImage> decodeBmp(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes) return notAnImage(bytes, 0);
    const Bytes b{bytes, size};
    Result<Start> start = startDecoding(b);
    if (!start) return start.failure();
    try {
        const Header& h = start->header;
        if (std::optional<Failure> problem = runLengths(h) ? decodeRunLengths(b, h, start->palette, start->out)
                                                           : decodeRows(b, h, start->palette, start->out))
            return *problem;
    } catch (const std::bad_alloc&) {
        return Failure{kNoMemoryForImage};
    }
    return std::move(start->out);
}

Result<DecodedImage> decodeBmpInPieces(std::size_t size, std::vector<std::uint8_t> buffer, const FileBytesReader& next)
{
    try {
        // Filled up to the file's size, or to its headers and palette at least, then decoded
        // as decodeBmp does, from the first bytes; only the rows come in pieces.
        std::size_t filled = buffer.size();
        const auto readWhole = [&]() -> Result<DecodedImage> {
            PixelVector<std::uint8_t> whole(size);
            std::copy_n(buffer.data(), filled, whole.data());
            if (next(whole.data() + filled, size - filled) != size - filled) return cutShort();
            return decodeBmp(whole.data(), size);
        };
        if (filled >= size) return decodeBmp(buffer.data(), size);
        if (filled < kBmpHeadBytes) return readWhole();
        const Bytes b{buffer.data(), size};  // headers and palette lie within the first bytes
        Result<Start> start = startDecoding(b);
        if (!start) return start.failure();
        if (runLengths(start->header)) return readWhole();
        const Header& header = start->header;
        DecodedImage& out = start->out;
        const auto rowBytes = static_cast<std::size_t>(rowBytesOf(header));
        if (!b.has(header.pixelsAt, rowBytes * static_cast<std::size_t>(out.height))) return cutShort();
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        // The buffer holds the file's bytes from offset `held` on, `filled` of them; each row is
        // decoded from it once it is there whole, and what is left moved to its front.
        buffer.resize(std::max(buffer.size(), rowBytes));
        std::size_t held = 0;
        for (int row = 0; row < out.height; ++row) {
            const std::size_t at = header.pixelsAt + rowBytes * static_cast<std::size_t>(row);
            if (at + rowBytes > held + filled) {
                // Bytes before the row (a gap before the pixels) are read and dropped.
                while (held + filled < at) {
                    held += filled;
                    filled = next(buffer.data(), std::min(buffer.size(), at - held));
                    if (filled == 0) return cutShort();
                }
                const std::size_t kept = held + filled - at;
                std::memmove(buffer.data(), buffer.data() + (at - held), kept);
                held = at;
                filled = kept;
                filled += next(buffer.data() + filled, buffer.size() - filled);
                if (filled < rowBytes) return cutShort();
            }
            if (!decodeRow(buffer.data() + (at - held), header, start->palette, out.width, rowOfImage(header, out, row)))
                return indexPastPalette();
        }
        return std::move(out);
    } catch (const std::bad_alloc&) {
        return Failure{kNoMemoryForImage};
    }
}
