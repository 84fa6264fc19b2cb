#pragma once
// Masks made from a style and a seed instead of drawn: built from their crossings, so that the
// tiles join whatever the border does inside the tile.
#include <cstdint>
#include <vector>

#include "image/colour.h"
#include "synth/starter_masks.h"

enum class MaskStyle { straight, wavy, ragged };

// What a TOML job's `masks = { generate = ... }` asks for. Fractions are in thousandths, so
// that every build and platform makes the same bytes.
struct GeneratedMasks {
    MaskStyle style = MaskStyle::straight;
    std::int64_t seed = 1;       // picks the border
    int roughness = 500;         // 0 to 1000: how far the border strays from the straight one
    int crossing = 500;          // 200 to 800: where it crosses each mixed edge, from its B corner
    int soft = 0;                // 0 to kMostSoft: the width in pixels of a mixed border (0: hard)
    int variants = 1;            // 1 to kMostVariants: borders from as many seeds (variantSeed)
    // A border that moves: with `animate` and more than one frame, the masks are frame `frame`
    // (taken round the loop: frame `frames` is frame 0 again) of a loop of `frames`.
    bool animate = false;
    int frames = 1;
    int frame = 0;
};

// How an animated border moves: a wave runs along each border, about one crest to the border's
// length, once round the loop, in a direction and from a start the seed picks. Each knot of the
// border's noise moves as the wave passes it, a little later than the knot before it, and by
// no more than keeps it in the noise's range; the wave's place in frame 0 is taken as rest, so
// frame 0 is the still border and the loop ends where it began. The stray keeps its bounds in
// every frame: within a few pixels of the tile's edges the border is the straight one, so every
// frame crosses every edge at the same pixels as the still masks, soft shares included, and the
// frames of neighbouring cells join. A straight border has no noise to move: animated, it is
// straight in frame 0 and carries a gentle ripple in the others (half the swing a wavy border
// of the same roughness can have). A ragged border moves its wide waves; its fine roughness
// rides along with them. Roughness 0 moves nothing in any style.

// The most variants a job's cells and lists may have.
inline constexpr int kMostVariants = 16;

// The seed of border variant k of masks of `seed`: the seed itself for variant 0, so that a job
// without variants keeps its borders; others spread over the seeds' range.
std::int64_t variantSeed(std::int64_t seed, int k);

// The widest soft border of generated masks.
inline constexpr int kMostSoft = 64;

// Mask `layer` (0 to 2, as starterMask) for `shape` (maskFootprint), of its W x H, row by row:
// outside where the shape has nothing. Along every edge of the shape, and for a few pixels
// inside it, the mask is the straight one crossing at `crossing`; the border strays only in
// between, by integer noise of the seed. A diamond's border crossing at the middle (500) then
// has the pixels where its tiles meet set as joining needs (synth/mask_joins.h), so that
// "straight" with crossing 500 is starterMask itself. The soft width plays no part: this is the
// hard mask.
std::vector<MaskPixel> generatedMask(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric);

// The same mask as colours: pure red for tile A, pure green for tile B, black outside; with a
// soft width, a border that wide mixes them (blue 0, red + green = 255), symmetric about the
// hard border and always with the larger share on the hard mask's side, so that the tile of
// the larger share is the hard mask's everywhere.
std::vector<Colour> generatedMaskColours(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric);
