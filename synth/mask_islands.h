#pragma once
#include <vector>

#include "synth/starter_masks.h"

// Makes every patch of a mask reach the tile's boundary: a patch of tile B (or of tile A) that
// touches no boundary pixel of its own kind becomes the kind around it. Generated borders that
// wander can close off such specks; without them each terrain is one piece from the edges in.
// The boundary pixels, and so the crossings of the tile's edges, stay as they are. Outside
// pixels (around a diamond) count as the boundary.
void removeMaskIslands(std::vector<MaskPixel>& mask, int W, int H);
