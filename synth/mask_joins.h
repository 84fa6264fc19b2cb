#pragma once
// What a diamond's masks must show where their tiles meet. The tiles take masks 0 to 2 mirrored
// about the footprint's middle (synth/placed_masks.h: tile 00 mask 0, 01 it mirrored left to
// right, 02 top to bottom, 03 both; 04 mask 1, 05 it mirrored left to right; 06 mask 2, 07 it
// mirrored top to bottom; 08 to 11 those of 04 to 07 with the terrains exchanged), and a tile's
// side between a corner of each kind must change from the one tile to the other at the side's
// middle pixel, counted along the side, as the seam check reads it. A straight border through
// the middle does so where the footprint mirrors onto itself and its sides step evenly; where
// they do not (a diamond centred on a column, whose two ends differ; a slope whose steps
// alternate between two lengths), a few pixels along the sides, or where a mirror reads them,
// must be set to the tile joining needs.
#include <cstdint>
#include <vector>

#include "synth/footprint.h"
#include "synth/starter_masks.h"

// A pixel of a mask layer (y * W + x) and the tile it must show: tileA or tileB.
struct MaskNeed {
    std::uint32_t at = 0;
    MaskPixel tile = MaskPixel::tileA;
};

// For the masks of the diamond `shape` that cross every side at its middle: the pixels of mask
// `layer` (0 to 2) that the twelve tiles show along their sides, with the tile each must show
// there, ordered by place. A pixel two tiles would need to show differently (no mask can make
// both join) is left out, and so is the middle pixel of a side of an odd number, which the tiles
// with the terrains exchanged take from the other tile whatever the mask holds.
std::vector<MaskNeed> diamondJoinNeeds(const Footprint& shape, int layer);

// Sets the pixels `needs` names to their tiles.
void applyJoinNeeds(std::vector<MaskPixel>& mask, const std::vector<MaskNeed>& needs);
