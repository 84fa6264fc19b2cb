#pragma once
#include <cstdint>
#include <vector>

// Masks to start a job from: straight borders through the middle of the tile, so that the
// twelve tiles join. Along every edge of a tile the terrain depends only on that edge's two
// corners: A all along between two corners of tile A, B all along between two of tile B, and
// across at the middle of an edge between one of each. Square tiles are cut into halves and
// quarters; a diamond into the four smaller diamonds around its points, by lines parallel to its
// edges through its centre.
//
// Exact to the pixel where the tile size allows it: square tiles of an even size; diamonds of
// W = 2H, with H a multiple of 4 when the diamond fills the whole height, or H - 2 a multiple
// of 4 when it leaves its last row empty. Elsewhere an edge between a corner of each kind has
// an odd number of pixels, and a tile and its neighbour may differ by one at the middle.

// What a mask pixel says: the pixel of tile A (red), of tile B (green), or nothing (outside the
// diamond: transparent).
enum class MaskPixel : std::uint8_t { tileA, tileB, outside };

// Where a diamond lies in its W x H rectangle: touching all four sides, or leaving the last row
// empty and its top one row higher (the bundled isometric examples; the job's row shift puts
// the tiles mirrored top-bottom back in place).
enum class DiamondRows { whole, lastEmpty };

// Mask 0 (tile B along the west side: the upper-left edge of a diamond), mask 1 (tile B in the
// south-west corner: a diamond's left point) or mask 2 (the north-west corner: its top point;
// isometric jobs only), W x H, row by row. Square masks have no outside.
std::vector<MaskPixel> starterMask(int layer, int W, int H, bool isometric, DiamondRows rows = DiamondRows::whole);
