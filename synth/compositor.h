#pragma once
#include <cstdint>
#include <span>

#include "platform/result.h"
#include "image/sprites.h"
#include "image/colour.h"
#include "synth/colour_grid.h"
#include "synth/job.h"
#include "synth/sources.h"

// What a composition reads: the grids of tiles A and B (which give the tile size), the mask
// layers of the same size (the mask stack's three, or a job's twelve masks placed in its tiles:
// Sources::placedMasks), and whether the job's row shift and blend are on.
struct TileInputs {
    const ColourGrid& a;
    const ColourGrid& b;
    std::span<const ColourGrid> masks;
    bool rowShift = false;
    bool blend = false;
};

// The loaded job's own grids and masks, with its row shift and blend.
TileInputs tileInputs(const JobSpec& job, const Sources& sources);

// The mask layers the job's tiles are composed from: the twelve placed masks of a job whose
// textures stay in place, else the mask stack's layers.
std::span<const ColourGrid> maskLayersOf(const JobSpec& job, const Sources& sources);

// Which mask colour takes tile A: the other of pure red and pure green takes tile B. One value
// for the pair, so that the two keys cannot be given the wrong way round or both the same.
enum class TileAKey { red, green };

// The recipe of one composition: the mask layer, the keys, the mirrors, and whether the tile is
// wrapped up by one row when the job's row shift is on.
struct TileComposition {
    int layer = 0;
    TileAKey tileAKey = TileAKey::red;
    bool mirrorX = false;
    bool mirrorY = false;
    bool shift = false;
};

// One transition tile of the grids' size: where mask layer c.layer shows the key of tile A the
// pixel of tile A, where it shows the other key that of tile B, black elsewhere; then mirrored as
// c says, and wrapped up by one row when c.shift and the inputs' row shift are both on. With
// blend, a mask colour that mixes (isBlendColour) gives the two pixels mixed (mixedPixel), the
// tile whose key is pure red by the mask's red, the other by its green.
Result<Sprite> composeTile(const TileInputs& in, const TileComposition& c);

// Where tiles A and B have something (Sources::thereA, thereB), for rows with alpha.
struct TileCoverage {
    const ThereMap& thereA;
    const ThereMap& thereB;
};

// Pixels [left, left + count) of row y of the grids composed by c's layer and keys (no mirror,
// no shift), into `to`; with coverage, alpha as composeRows gives it.
void composeSpan(const TileInputs& in, const TileComposition& c, int y, int left, int count, std::uint32_t* to,
                 const TileCoverage* coverage = nullptr);

// Rows [first, first + count) of the tile composeTile makes, a grid row's width each, into
// `to`, without making the whole tile. With coverage the top byte is 0xFF where the pixel came
// from a base tile that has something there, else 0; with blend, the two tiles' alpha (255
// where something is there, else 0) mixed as the colour is.
void composeRows(const TileInputs& in, const TileComposition& c, int first, int count, std::uint32_t* to,
                 const TileCoverage* coverage = nullptr);

inline constexpr const char* kGetResFailed = "error in getRes():\r\nCreateSprite() failed!";
