#pragma once
#include <cstdint>
#include <vector>

#include "synth/footprint.h"

// Masks to start a job from: straight borders through the middle of the tile's shape, so that
// the twelve tiles join. Along every edge of a tile the terrain depends only on that edge's two
// corners: A all along between two corners of tile A, B all along between two of tile B, and
// across at the middle of an edge between one of each. Square tiles are cut into halves and
// quarters about the tile's centre, as they are turned; a diamond into the four smaller diamonds
// around its points, by lines parallel to its sides through the middle it is mirrored about
// (the footprint's), whichever column or row that middle falls on.
//
// Where an edge between a corner of each kind has an odd number of pixels, its middle one is
// tile A's in some tiles and tile B's in the tiles with the terrains exchanged: the one mismatch
// no mask can avoid. Elsewhere the tiles join exactly, but for a diamond whose mirror images
// about its middle would need a pixel to be both tiles.

// What a mask pixel says: the pixel of tile A (red), of tile B (green), or nothing (outside the
// tile's shape: transparent).
enum class MaskPixel : std::uint8_t { tileA, tileB, outside };

// Our own diamonds in their W x H rectangle: centred between two columns and touching all four
// sides, or leaving the last row empty and their top one row higher (the bundled isometric
// examples; the job's row shift puts the tiles mirrored top-bottom back in place).
enum class DiamondRows { whole, lastEmpty };

// Our own shape of W x H as a footprint: the whole rectangle for square tiles, our own diamond
// for isometric ones.
Footprint ownFootprint(int W, int H, bool isometric, DiamondRows rows = DiamondRows::whole);

// The shape masks are made for from tile A's footprint: that footprint, or for an isometric tile
// A that covers whole rows only (a rectangle, no diamond of its own) our own diamond as `rows`
// says, the one the placed masks then mirror about.
Footprint maskFootprint(const Footprint& tileA, bool isometric, DiamondRows rows);

// Where a mask's straight borders lie. Pixel (x, y) is at u = 2x - cx2, v = 2y - cy2 from the
// middle, whole numbers so that no border is decided by rounding. A square's borders are the
// lines u = 0 and v = 0 through the tile's centre; a diamond's are the lines through its middle
// along its sides, whose slope is the tile's: h rows down for w columns across.
struct MaskFrame {
    std::int64_t w = 0, h = 0;
    std::int64_t cx2 = 0, cy2 = 0;
};

MaskFrame maskFrame(const Footprint& shape, bool isometric);

// Mask 0 (tile B along the west side: the upper-left edge of a diamond), mask 1 (tile B in the
// south-west corner: a diamond's left point) or mask 2 (the north-west corner: its top point;
// isometric jobs only) for `shape` (maskFootprint), of its W x H, row by row: outside where the
// shape has nothing. A pixel centred on a border is tile A's. A diamond's pixels where its tiles
// meet are then set as joining needs (synth/mask_joins.h).
std::vector<MaskPixel> starterMask(int layer, const Footprint& shape, bool isometric);
