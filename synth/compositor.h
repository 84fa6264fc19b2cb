#pragma once
#include "platform/result.h"
#include "platform/sprites.h"
#include "platform/types.h"
#include "synth/colour_grid.h"
#include "synth/job.h"
#include "synth/sources.h"

// One transition tile of (w + 1) x (h + 1): where mask layer `layer` shows firstKey the pixel of
// tile A, where it shows secondKey that of tile B, black elsewhere; then mirrored as the flags
// say, and wrapped up by one row when shiftFlag and the job's rowShift are both non-zero.
Result<Sprite> getRes(const JobSpec& job, const Sources& sources, int layer, int w, int h, int mirrorX,
                      int mirrorY, Colour firstKey, Colour secondKey, int shiftFlag);

// getRes with the pixels of tiles A and B taken from the two grids given instead.
Result<Sprite> composeTile(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks,
                           int layer, int w, int h, int mirrorX, int mirrorY, Colour firstKey, Colour secondKey,
                           int shiftFlag);

inline constexpr const char* kGetResFailed = "error in getRes():\r\nCreateSprite() failed!";
