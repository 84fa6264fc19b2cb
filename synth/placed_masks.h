#pragma once
// A job whose textures stay in place moves its masks, not its pictures: each tile's mask is its
// mask layer mirrored or turned into the tile's place, and the tile takes tile A's or tile B's
// pixel at the same place.
#include <vector>

#include "platform/result.h"
#include "synth/colour_grid.h"
#include "synth/footprint.h"
#include "synth/job.h"

// Tiles made from the same mask layer, mirrored or turned the same way, share one placed mask
// (tiles 04 and 08 differ only in which key takes which tile): the index of tile `tile`'s in
// placedMasks' list, which holds one of each in the order of the tiles that first use them.
int placedMaskIndex(const JobSpec& job, std::size_t tile);

// The tiles' placed masks, each once (placedMaskIndex). A diamond's masks are mirrored about the footprint's
// middle (a diamond centred on a column mirrors by x -> 2c - x), a square's turned about the
// tile's centre. A pixel of a tile the footprint covers takes the mask at the point the mirror
// or turn brings it from, or, where the footprint does not cover that point (a diamond whose two
// ends differ, mirrored top-bottom), at the nearest point it covers; a pixel outside the
// footprint is left empty. Made on up to `threads` threads; fails only for want of memory.
Result<std::vector<ColourGrid>> placedMasks(const JobSpec& job, const MaskStack& masks, const Footprint& footprint,
                                            int threads = 1);
