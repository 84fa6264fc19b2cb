#include "platform/png_write.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/decoded_image.h"

namespace {

// zlib level, no row filter: the fastest that keeps files near the size ImageMagick's default
// writes for the same pixels (bench/README.md).
constexpr int kCompressionLevel = 3;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

// Rows are read and compressed in bands of about 64 KiB of pixels, whatever the height.
constexpr int kBandPixels = 16384;
constexpr int kMostBandRows = 64;

// Deflate output of one IDAT chunk; a full one goes to the sink and the buffer is reused.
constexpr std::size_t kIdatBytes = std::size_t{256} << 10;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kIndexed = 3;
constexpr std::uint8_t kRgba = 6;

void put32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Length, type, data and CRC of one chunk at the end of out.
void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    const std::size_t at = out.size();
    out.resize(at + 12 + size);
    put32(&out[at], static_cast<std::uint32_t>(size));
    std::memcpy(&out[at + 4], type, 4);
    if (size > 0) std::memcpy(&out[at + 8], data, size);
    put32(&out[at + 8 + size], static_cast<std::uint32_t>(crc32(0, &out[at + 4], static_cast<uInt>(size + 4))));
}

// Up to 256 colours in order of first appearance, each with its index, by open addressing on
// the high bits of a multiplicative hash: the low bits of the product depend only on the low
// bits of the colour, so colours that differ in red or alpha alone would share a slot.
struct Palette {
    static constexpr int kSlotBits = 10;  // four slots a colour keeps the probe runs short
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    std::array<std::uint32_t, kSlots> colour{};
    std::array<std::int16_t, kSlots> index;
    std::array<std::uint32_t, 256> entries{};
    int count = 0;

    Palette() { index.fill(-1); }
};

// The slot holding the colour, or the free slot where it would go.
std::size_t slotOf(const Palette& palette, std::uint32_t rgba)
{
    std::size_t slot = (rgba * 2654435761u) >> (32 - Palette::kSlotBits);
    while (palette.index[slot] >= 0 && palette.colour[slot] != rgba) slot = (slot + 1) & (Palette::kSlots - 1);
    return slot;
}

// False when the colour would be the 257th.
bool addColour(Palette& palette, std::uint32_t rgba)
{
    const std::size_t slot = slotOf(palette, rgba);
    if (palette.index[slot] >= 0) return true;
    if (palette.count == 256) return false;
    palette.colour[slot] = rgba;
    palette.index[slot] = static_cast<std::int16_t>(palette.count);
    palette.entries[static_cast<std::size_t>(palette.count++)] = rgba;
    return true;
}

struct Bands {
    int width;
    int height;
    int rows;  // a band's rows; the last band may have fewer
};

// First pass: the image's palette, or false from its 257th colour on (the rest is not read).
bool findPalette(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, Palette& palette)
{
    // Neighbours mostly share a colour: comparing with the last one saves most of the lookups.
    std::uint32_t last = 0;
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.width);
        for (std::size_t i = 0; i < n; ++i) {
            if (pixels[i] == last && palette.count > 0) continue;
            if (!addColour(palette, pixels[i])) return false;
            last = pixels[i];
        }
    }
    return true;
}

// Signature, IHDR, and for an indexed image PLTE and, when an entry is not opaque, tRNS.
std::vector<std::uint8_t> fileHead(int width, int height, const Palette* palette)
{
    std::vector<std::uint8_t> head(kSignature, kSignature + sizeof kSignature);
    std::uint8_t header[13] = {};
    put32(header, static_cast<std::uint32_t>(width));
    put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;
    header[9] = palette ? kIndexed : kRgba;
    appendChunk(head, "IHDR", header, sizeof header);
    if (!palette) return head;
    std::array<std::uint8_t, 3 * 256> plte;
    std::array<std::uint8_t, 256> alpha;
    bool anyTransparent = false;
    const auto count = static_cast<std::size_t>(palette->count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t e = palette->entries[i];
        plte[3 * i] = static_cast<std::uint8_t>(e >> 16);
        plte[3 * i + 1] = static_cast<std::uint8_t>(e >> 8);
        plte[3 * i + 2] = static_cast<std::uint8_t>(e);
        alpha[i] = static_cast<std::uint8_t>(e >> 24);
        anyTransparent |= alpha[i] != 0xFF;
    }
    appendChunk(head, "PLTE", plte.data(), 3 * count);
    if (anyTransparent) appendChunk(head, "tRNS", alpha.data(), count);
    return head;
}

struct DeflateEnd {
    void operator()(z_stream* z) const { deflateEnd(z); }
};

// The zlib stream into IDAT chunks: `chunk` holds 8 bytes of length and type, kIdatBytes of
// deflate output and 4 of CRC, so that each chunk goes to the sink in one piece.
struct IdatStream {
    z_stream z{};
    std::unique_ptr<std::uint8_t[]> chunk;
};

bool sendIdat(IdatStream& s, const PngSink& sink)
{
    const std::size_t length = kIdatBytes - s.z.avail_out;
    s.z.next_out = s.chunk.get() + 8;
    s.z.avail_out = static_cast<uInt>(kIdatBytes);
    if (length == 0) return true;
    std::uint8_t* c = s.chunk.get();
    put32(c, static_cast<std::uint32_t>(length));
    std::memcpy(c + 4, "IDAT", 4);
    put32(c + 8 + length, static_cast<std::uint32_t>(crc32(0, c + 4, static_cast<uInt>(length + 4))));
    return sink(c, length + 12);
}

// Compresses the bytes; with finish, ends the stream and sends the last chunk.
bool compress(IdatStream& s, const std::uint8_t* bytes, std::size_t size, bool finish, const PngSink& sink)
{
    s.z.next_in = const_cast<std::uint8_t*>(bytes);
    s.z.avail_in = static_cast<uInt>(size);
    while (finish || s.z.avail_in > 0) {
        if (s.z.avail_out == 0 && !sendIdat(s, sink)) return false;
        const int status = deflate(&s.z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END) return sendIdat(s, sink);
        if (status != Z_OK) return false;
    }
    return true;
}

// Second pass: each band's scanlines, a filter byte 0 and the samples of each row, compressed.
bool writeImageData(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, const Palette* palette,
                    const PngSink& sink)
{
    IdatStream s;
    if (deflateInit2(&s.z, kCompressionLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, DeflateEnd> ending(&s.z);
    s.chunk.reset(new std::uint8_t[8 + kIdatBytes + 4]);
    s.z.next_out = s.chunk.get() + 8;
    s.z.avail_out = static_cast<uInt>(kIdatBytes);
    const auto width = static_cast<std::size_t>(bands.width);
    const std::size_t rowBytes = 1 + (palette ? 1 : 4) * width;
    const std::unique_ptr<std::uint8_t[]> scanlines(new std::uint8_t[static_cast<std::size_t>(bands.rows) * rowBytes]);
    std::uint32_t last = palette ? palette->entries[0] : 0;
    std::uint8_t lastIndex = 0;
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        std::uint8_t* out = scanlines.get();
        const std::uint32_t* in = pixels;
        for (int r = 0; r < count; ++r) {
            *out++ = 0;
            if (palette) {
                for (std::size_t x = 0; x < width; ++x, ++in) {
                    if (*in != last) {
                        last = *in;
                        lastIndex = static_cast<std::uint8_t>(palette->index[slotOf(*palette, last)]);
                    }
                    *out++ = lastIndex;
                }
            } else {
                for (std::size_t x = 0; x < width; ++x, ++in, out += 4) {
                    out[0] = static_cast<std::uint8_t>(*in >> 16);
                    out[1] = static_cast<std::uint8_t>(*in >> 8);
                    out[2] = static_cast<std::uint8_t>(*in);
                    out[3] = static_cast<std::uint8_t>(*in >> 24);
                }
            }
        }
        if (!compress(s, scanlines.get(), static_cast<std::size_t>(count) * rowBytes, false, sink)) return false;
    }
    return compress(s, nullptr, 0, true, sink);
}

bool writeWholePng(int width, int height, const PngRows& rows, const PngSink& sink)
{
    const Bands bands{width, height, std::clamp(kBandPixels / width, 1, std::min(kMostBandRows, height))};
    const std::unique_ptr<std::uint32_t[]> pixels(
        new std::uint32_t[static_cast<std::size_t>(bands.rows) * static_cast<std::size_t>(width)]);
    // Tiles often have few colours: then one byte a pixel and a palette, as image editors write
    // them; otherwise four. Both decode to the same 8-bit RGBA.
    const auto palette = std::make_unique<Palette>();
    const bool indexed = findPalette(bands, rows, pixels.get(), *palette);
    const std::vector<std::uint8_t> head = fileHead(width, height, indexed ? palette.get() : nullptr);
    if (!sink(head.data(), head.size())) return false;
    if (!writeImageData(bands, rows, pixels.get(), indexed ? palette.get() : nullptr, sink)) return false;
    std::vector<std::uint8_t> end;
    appendChunk(end, "IEND", nullptr, 0);
    return sink(end.data(), end.size());
}

// 0xAARRGGBB of a pixel as written: transparent pixels are all transparent black.
std::uint32_t rgbaOf(std::uint32_t pixel, bool opaque)
{
    return opaque ? 0xFF000000u | (pixel & 0x00FFFFFF) : 0;
}

}  // namespace

bool writePng(int width, int height, const PngRows& rows, const PngSink& sink)
{
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxImagePixels) return false;
    try {
        return writeWholePng(width, height, rows, sink);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows, const std::vector<bool>& opaque)
{
    std::vector<std::uint8_t> bytes;
    const auto band = [&](int first, int count, std::uint32_t* to) {
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < n; ++i) to[i] = rgbaOf(rows[from + i], opaque[from + i]);
    };
    const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    if (!writePng(width, height, band, append)) return {};
    return bytes;
}
