#pragma once
// The pieces of the PNG encoder that the still and the animated writer share: the palette of the
// first pass, the file's head, and one picture's image data as a zlib stream in chunks. For the
// writers in image/ only; everyone else calls writePng or writeApng.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "image/png_write.h"

namespace png_encoder {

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
inline std::size_t slotOf(const Palette& palette, std::uint32_t rgba)
{
    std::size_t slot = (rgba * 2654435761u) >> (32 - Palette::kSlotBits);
    while (palette.index[slot] >= 0 && palette.colour[slot] != rgba) slot = (slot + 1) & (Palette::kSlots - 1);
    return slot;
}

// The colour's index, the colour added first when it is new; -1 when it would be the 257th.
inline int indexOf(Palette& palette, std::uint32_t rgba)
{
    const std::size_t slot = slotOf(palette, rgba);
    if (palette.index[slot] >= 0) return palette.index[slot];
    if (palette.count == 256) return -1;
    palette.colour[slot] = rgba;
    palette.index[slot] = static_cast<std::int16_t>(palette.count);
    palette.entries[static_cast<std::size_t>(palette.count)] = rgba;
    return palette.count++;
}

struct Bands {
    int width;
    int height;
    int rows;  // a band's rows; the last band may have fewer
};

// The bands a width x height image is read in: kBandPixels pixels, at most 64 rows.
Bands bandsOf(int width, int height);

enum class Kind { indexed, rgb, rgba };

bool allOpaque(const std::uint32_t* pixels, std::size_t count);

// Each of the n pixels' index in the palette into `to`, new colours added: how many were
// indexed, fewer than n when a colour would be the 257th.
std::size_t indexPixels(Palette& palette, const std::uint32_t* pixels, std::size_t n, std::uint8_t* to);

// Indices of the first pass by runs of bands: a run's indices point into its own palette, and
// remap[run], unless it is empty, takes them to the image's.
struct IndexRemap {
    int runRows = 1;
    std::vector<std::vector<std::uint8_t>> remap;
};

void put32(std::uint8_t* at, std::uint32_t v);

// Appends a chunk: length, type, data, CRC.
void addChunk(std::vector<std::uint8_t>& file, std::string_view type, const std::uint8_t* data, std::size_t count);

// The signature, IHDR, and for an indexed image PLTE and, when an entry is not opaque, tRNS.
std::vector<std::uint8_t> fileHead(int width, int height, Kind kind, const Palette& palette);

// The chunks a picture's zlib stream goes into: IDAT, or, with a sequence counter, fdAT chunks,
// each starting with the counter's next number.
struct DataChunks {
    std::string_view type = "IDAT";
    std::uint32_t* sequence = nullptr;
};

// The scanlines, each its filter byte and its samples: an indexed image's rows from the
// indices (through remap where it has a run's table); otherwise a pass over the rows for their
// red, green, blue and, unless every pixel is opaque, alpha, filtered and gathered a group at a
// time. `pixels` holds a band unless split.concurrentBands. False when the sink fails.
bool writeImageData(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, Kind kind, const std::uint8_t* indices,
                    const IndexRemap& remap, const PngDeflate& split, const PngSink& sink, DataChunks into = {});

}  // namespace png_encoder
