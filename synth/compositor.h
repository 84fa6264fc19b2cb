#pragma once
#include <cstdint>

#include "platform/result.h"
#include "image/sprites.h"
#include "image/colour.h"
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

// The recipe of one composition: the mask layer, the mirrors, the two keys and the shift flag.
struct TileComposition {
    int layer, mirrorX, mirrorY;
    Colour firstKey, secondKey;
    int shiftFlag;
};

// Where tiles A and B have something (Sources::thereA, thereB), for rows with alpha.
struct TileCoverage {
    const ThereMap& thereA;
    const ThereMap& thereB;
};

// Pixels [left, left + count) of row y of the grids composed by c's layer and keys (no mirror,
// no shift), into `to`; with coverage, alpha as composeRows gives it.
void composeSpan(const ColourGrid& a, const ColourGrid& b, const MaskStack& masks, const TileComposition& c, int y,
                 int left, int count, std::uint32_t* to, const TileCoverage* coverage = nullptr);

// Rows [first, first + count) of the tile composeTile makes, w + 1 pixels each, into `to`,
// without making the whole tile. With coverage the top byte is 0xFF where the pixel came from a
// base tile that has something there, else 0.
void composeRows(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks, int w, int h,
                 const TileComposition& c, int first, int count, std::uint32_t* to,
                 const TileCoverage* coverage = nullptr);

inline constexpr const char* kGetResFailed = "error in getRes():\r\nCreateSprite() failed!";
