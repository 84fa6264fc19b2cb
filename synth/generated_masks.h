#pragma once
// Masks made from a style and a seed instead of drawn: built from their crossings, so that the
// tiles join whatever the border does inside the tile.
#include <cstdint>
#include <vector>

#include "synth/starter_masks.h"

enum class MaskStyle { straight, wavy, ragged };

// What a TOML job's `masks = { generate = ... }` asks for. Fractions are in thousandths, so
// that every build and platform makes the same bytes.
struct GeneratedMasks {
    MaskStyle style = MaskStyle::straight;
    std::int64_t seed = 1;       // picks the border
    int roughness = 500;         // 0 to 1000: how far the border strays from the straight one
    int crossing = 500;          // 200 to 800: where it crosses each mixed edge, from its B corner
};

// Mask `layer` (0 to 2, as starterMask) of W x H, row by row. Along every edge of the tile, and
// for a few pixels inside it, the mask is the straight one crossing at `crossing`; the border
// strays only in between, by integer noise of the seed. "straight" with crossing 500 is
// starterMask itself.
std::vector<MaskPixel> generatedMask(const GeneratedMasks& style, int layer, int W, int H, bool isometric,
                                     DiamondRows rows = DiamondRows::whole);
