#include "image/png_write.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "image/pixel_format.h"
#include "platform/pixel_memory.h"

namespace {

// zlib level and row filter: the fastest that keeps files near the size ImageMagick's default
// writes for the same pixels (bench/README.md).
constexpr int kCompressionLevel = 3;
constexpr int kFilters = SPNG_FILTER_CHOICE_NONE;

// Rows are read and compressed in bands of kBandPixels pixels, whatever the height, and of at
// most this many rows.
constexpr int kMostBandRows = 64;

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

// First pass: the image's palette and each pixel's index in it, or false from its 257th colour
// on (the rest is not read).
bool findPalette(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, Palette& palette,
                 std::uint8_t* indices)
{
    // Neighbours mostly share a colour: comparing with the last one saves most of the lookups.
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.width);
        for (std::size_t i = 0; i < n; ++i, ++indices) {
            if (pixels[i] != last || palette.count == 0) {
                if (!addColour(palette, pixels[i])) return false;
                last = pixels[i];
                lastIndex = static_cast<std::uint8_t>(palette.index[slotOf(palette, last)]);
            }
            *indices = lastIndex;
        }
    }
    return true;
}

// zlib's window and hash table sized to the image data, up to its defaults: a small tile
// compresses the same with a window that holds all of it, and the default 256 KiB of state,
// cleared for each of twelve 2 KiB files, was a quarter of a 64 x 32 job's time.
bool setWindow(spng_ctx* c, std::size_t dataBytes)
{
    int bits = 9;  // zlib's smallest window
    while (bits < 15 && (std::size_t{1} << bits) < dataBytes) ++bits;
    return spng_set_option(c, SPNG_IMG_WINDOW_BITS, bits) == 0 &&
           spng_set_option(c, SPNG_IMG_MEM_LEVEL, std::max(1, bits - 7)) == 0;
}

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// libspng hands each piece of the file to the sink; a failed sink stops the encoder.
int toSink(spng_ctx*, void* user, void* bytes, std::size_t count)
{
    const PngSink& sink = *static_cast<const PngSink*>(user);
    return sink(static_cast<const std::uint8_t*>(bytes), count) ? 0 : SPNG_IO_ERROR;
}

// The header, and for an indexed image PLTE and, when an entry is not opaque, tRNS.
bool setHeader(spng_ctx* c, int width, int height, const Palette* palette)
{
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = palette ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_ihdr(c, &header) != 0) return false;
    if (!palette) return true;
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = static_cast<std::uint32_t>(palette->count);
    bool anyTransparent = false;
    for (std::size_t i = 0; i < plte.n_entries; ++i) {
        const std::uint32_t e = palette->entries[i];
        plte.entries[i] = {static_cast<std::uint8_t>(e >> 16), static_cast<std::uint8_t>(e >> 8),
                           static_cast<std::uint8_t>(e), 0};
        trns.type3_alpha[i] = static_cast<std::uint8_t>(e >> 24);
        anyTransparent |= trns.type3_alpha[i] != 0xFF;
    }
    trns.n_type3_entries = plte.n_entries;
    return spng_set_plte(c, &plte) == 0 && (!anyTransparent || spng_set_trns(c, &trns) == 0);
}

// Hands one row of samples to the encoder; it ends the file after the last.
bool encodeRow(spng_ctx* c, const std::uint8_t* samples, std::size_t bytes, int row, int height)
{
    const int status = spng_encode_row(c, samples, bytes);
    return status == 0 || (status == SPNG_EOI && row + 1 == height);
}

// The image data: an indexed image's rows straight from the first pass's indices; otherwise a
// second pass over the rows for their red, green, blue and alpha.
bool writeImageData(spng_ctx* c, const Bands& bands, const PngRows& rows, std::uint32_t* pixels, const Palette* palette,
                    const std::uint8_t* indices)
{
    if (spng_encode_image(c, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
        return false;
    const auto width = static_cast<std::size_t>(bands.width);
    if (palette) {
        for (int y = 0; y < bands.height; ++y)
            if (!encodeRow(c, indices + static_cast<std::size_t>(y) * width, width, y, bands.height)) return false;
        return true;
    }
    const std::unique_ptr<std::uint8_t[]> samples(new std::uint8_t[4 * width]);
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        const std::uint32_t* in = pixels;
        for (int r = 0; r < count; ++r) {
            std::uint8_t* out = samples.get();
            for (std::size_t x = 0; x < width; ++x, ++in, out += 4) {
                out[0] = static_cast<std::uint8_t>(*in >> 16);
                out[1] = static_cast<std::uint8_t>(*in >> 8);
                out[2] = static_cast<std::uint8_t>(*in);
                out[3] = static_cast<std::uint8_t>(*in >> 24);
            }
            if (!encodeRow(c, samples.get(), 4 * width, first + r, bands.height)) return false;
        }
    }
    return true;
}

bool writeWholePng(int width, int height, const PngRows& rows, const PngSink& sink)
{
    const Bands bands{width, height,
                      std::clamp(static_cast<int>(kBandPixels) / width, 1, std::min(kMostBandRows, height))};
    const std::unique_ptr<std::uint32_t[]> pixels(
        new std::uint32_t[static_cast<std::size_t>(bands.rows) * static_cast<std::size_t>(width)]);
    // Tiles often have few colours: then one byte a pixel and a palette, as image editors write
    // them; otherwise four. Both decode to the same 8-bit RGBA.
    const auto palette = std::make_unique<Palette>();
    PixelVector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const bool indexed = findPalette(bands, rows, pixels.get(), *palette, indices.data());
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ctx* c = context.get();
    return c && spng_set_png_stream(c, toSink, const_cast<PngSink*>(&sink)) == 0 &&
           setHeader(c, width, height, indexed ? palette.get() : nullptr) &&
           spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel) == 0 &&
           setWindow(c, static_cast<std::size_t>(height) * (1 + (indexed ? 1 : 4) * static_cast<std::size_t>(width))) &&
           spng_set_option(c, SPNG_FILTER_CHOICE, kFilters) == 0 &&
           writeImageData(c, bands, rows, pixels.get(), indexed ? palette.get() : nullptr, indices.data());
}

// 0xAARRGGBB of a pixel as written: transparent pixels are all transparent black.
std::uint32_t rgbaOf(std::uint32_t pixel, bool opaque)
{
    return opaque ? 0xFF000000u | (pixel & 0x00FFFFFF) : 0;
}

}  // namespace

bool writePng(int width, int height, const PngRows& rows, const PngSink& sink)
{
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPngWritePixels) return false;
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

std::vector<std::uint8_t> encodePng(const Picture& picture)
{
    std::vector<std::uint8_t> bytes;
    const auto band = [&picture](int first, int count, std::uint32_t* to) {
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(picture.width);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(picture.width);
        for (std::size_t i = 0; i < n; ++i) to[i] = 0xFF000000u | pixelFromColour(picture.pixels[from + i]);
    };
    const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    if (!writePng(picture.width, picture.height, band, append)) return {};
    return bytes;
}
