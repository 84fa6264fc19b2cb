#include "platform/png_write.h"

#include <spng.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// zlib level and row filter: the fastest that keeps files near the size ImageMagick's default
// writes for the same pixels (bench/README.md).
constexpr int kCompressionLevel = 3;
constexpr int kFilters = SPNG_FILTER_CHOICE_NONE;

// 0xAARRGGBB of a pixel as written: transparent pixels are all transparent black.
std::uint32_t rgbaOf(std::uint32_t pixel, bool opaque)
{
    return opaque ? 0xFF000000u | (pixel & 0x00FFFFFF) : 0;
}

// Up to 256 colours, each with its index, found by open addressing.
struct Palette {
    static constexpr std::size_t kSlots = 1024;  // a power of two, four times the most colours
    std::array<std::uint32_t, kSlots> colour{};
    std::array<std::int16_t, kSlots> index;
    std::array<std::uint32_t, 256> entries{};
    int count = 0;

    Palette() { index.fill(-1); }

    // The colour's index, added when new; nothing once a 257th colour turns up.
    std::optional<std::uint8_t> indexOf(std::uint32_t rgba)
    {
        std::size_t slot = (rgba * 2654435761u) & (kSlots - 1);
        while (index[slot] >= 0 && colour[slot] != rgba) slot = (slot + 1) & (kSlots - 1);
        if (index[slot] >= 0) return static_cast<std::uint8_t>(index[slot]);
        if (count == 256) return std::nullopt;
        colour[slot] = rgba;
        index[slot] = static_cast<std::int16_t>(count);
        entries[static_cast<std::size_t>(count)] = rgba;
        return static_cast<std::uint8_t>(count++);
    }
};

// Sets the palette and its alpha entries on the encoder.
bool setPalette(spng_ctx* c, const Palette& palette)
{
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = static_cast<std::uint32_t>(palette.count);
    bool anyTransparent = false;
    for (int i = 0; i < palette.count; ++i) {
        const std::uint32_t e = palette.entries[static_cast<std::size_t>(i)];
        plte.entries[i] = {static_cast<std::uint8_t>(e >> 16), static_cast<std::uint8_t>(e >> 8),
                           static_cast<std::uint8_t>(e), 0};
        trns.type3_alpha[i] = static_cast<std::uint8_t>(e >> 24);
        anyTransparent |= trns.type3_alpha[i] != 0xFF;
    }
    trns.n_type3_entries = plte.n_entries;
    return spng_set_plte(c, &plte) == 0 && (!anyTransparent || spng_set_trns(c, &trns) == 0);
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows, const std::vector<bool>& opaque)
{
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Tiles often have few colours: then one byte a pixel and a palette, as image editors write
    // them; otherwise four. Both decode to the same 8-bit RGBA.
    auto palette = std::make_unique<Palette>();
    std::vector<std::uint8_t> samples(count);
    bool indexed = true;
    // Neighbours mostly share a colour: the last one's index saves most of the lookups.
    std::uint32_t lastRgba = 0;
    std::optional<std::uint8_t> lastIndex;
    for (std::size_t i = 0; i < count && indexed; ++i) {
        const std::uint32_t rgba = rgbaOf(rows[i], opaque[i]);
        if (!lastIndex || rgba != lastRgba) {
            lastIndex = palette->indexOf(rgba);
            lastRgba = rgba;
        }
        indexed = lastIndex.has_value();
        if (indexed) samples[i] = *lastIndex;
    }
    if (!indexed) {
        samples.assign(count * 4, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t rgba = rgbaOf(rows[i], opaque[i]);
            samples[4 * i] = static_cast<std::uint8_t>(rgba >> 16);
            samples[4 * i + 1] = static_cast<std::uint8_t>(rgba >> 8);
            samples[4 * i + 2] = static_cast<std::uint8_t>(rgba);
            samples[4 * i + 3] = static_cast<std::uint8_t>(rgba >> 24);
        }
    }
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ctx* c = context.get();
    if (!c) return {};
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = indexed ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1) != 0 || spng_set_ihdr(c, &header) != 0 ||
        (indexed && !setPalette(c, *palette)) ||
        spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel) != 0 ||
        spng_set_option(c, SPNG_FILTER_CHOICE, kFilters) != 0 ||
        spng_encode_image(c, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
        return {};
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(c, &length, &error);
    if (!buffer || error != 0) {
        std::free(buffer);
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    std::free(buffer);
    return bytes;
}

bool writePng(int width, int height, const PngRows& rows, const PngSink& sink)
{
    std::vector<std::uint32_t> all(static_cast<std::size_t>(width) * height);
    rows(0, height, all.data());
    std::vector<bool> opaque(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) opaque[i] = (all[i] >> 24) != 0;
    const std::vector<std::uint8_t> bytes = encodePng(width, height, all.data(), opaque);
    return !bytes.empty() && sink(bytes.data(), bytes.size());
}
