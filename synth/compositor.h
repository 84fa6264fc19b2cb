#pragma once
#include "platform/types.h"
#include "synth/colour_grid.h"

// One transition tile of (w + 1) x (h + 1): where mask layer `layer` shows firstKey the pixel of
// tile A, where it shows secondKey that of tile B, black elsewhere; then mirrored as the flags
// say, and wrapped up by one row when shiftFlag and the job's rowShift are both non-zero.
Sprite getRes(int layer, int w, int h, int mirrorX, int mirrorY, Colour firstKey, Colour secondKey,
              int shiftFlag);

// getRes with the pixels of tiles A and B taken from the two grids given instead.
Sprite composeTile(const ColourGrid& a, const ColourGrid& b, int layer, int w, int h, int mirrorX, int mirrorY,
                   Colour firstKey, Colour secondKey, int shiftFlag);
