#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/result.h"
#include "image/sprites.h"
#include "synth/job.h"
#include "synth/compositor.h"
#include "synth/sources.h"

// The twelve transition tiles; the index is the tile's identity in the panel, map and export.
using TransitionSet = std::array<Sprite, 12>;

// Isometric jobs and jobs whose textures stay in place: twelve compositions. Other square jobs:
// three compositions and their quarter turns. A square job's tile A that is not square fails
// before any tile is made. The tiles are made on up to
// `threads` threads; the result is the same for any number.
Result<TransitionSet> buildTransitionSet(const JobSpec& job, const Sources& sources, int threads = 1);

// The twelve tiles built again by the same recipe from two plain grids instead of tiles A and
// B: each pixel is kFromTileA or kFromTileB where the tile took it from that base tile, black
// where from neither. With blend, a mixed pixel is taken from the tile of the larger share.
constexpr Colour kFromTileA = 1, kFromTileB = 2;
Result<TransitionSet> transitionOrigins(const JobSpec& job, const Sources& sources, int threads = 1);

// Each tile's alpha in a PNG as a grey (A, A, A): white where the tile took its pixel from a
// base tile that has something there (Sources::thereA, thereB), black elsewhere; with blend, a
// mixed pixel's alpha is the two tiles' (255 where something is there, else 0) mixed as the
// colour is.
Result<TransitionSet> transitionCoverage(const JobSpec& job, const Sources& sources, int threads = 1);

// Where pixel (x, y) of tile `index` came from, as transitionOrigins says (kFromTileA, kFromTileB
// or black), read from the masks alone: for checks that look at a few pixels of each tile.
Colour tileOriginAt(const JobSpec& job, const Sources& sources, std::size_t index, int x, int y);

// The mask layer that tile `index` is made from (0 to 2).
int tileMaskLayer(const JobSpec& job, std::size_t index);

// How tile `index` is made from its mask layer: with the keys as tileAKey says, mirrored
// (isometric jobs) or turned a number of quarters clockwise (square jobs) into its place.
struct TilePlacement {
    int layer = 0;
    TileAKey tileAKey = TileAKey::red;
    bool mirrorX = false;
    bool mirrorY = false;
    int quarterTurns = 0;
};
TilePlacement tilePlacement(const JobSpec& job, std::size_t index);

// The twelve tiles made a band of rows at a time, for writing each as it is made without
// holding the set: each band is composed from the grids, a quarter turn of a square job's tile
// read from them column by column.
struct TileBands {
    JobSpec job;
    const Sources* sources = nullptr;
    bool withAlpha = false;
    // A square job's three compositions made whole once (composeSquareOnce), by chain; empty
    // when every band is composed from the grids.
    std::shared_ptr<const std::array<Sprite, 3>> composed{};
};

// Fails as buildTransitionSet does. With alpha, each pixel's top byte is the grey of
// transitionCoverage. `sources` must outlive the result.
Result<TileBands> prepareTileBands(const JobSpec& job, const Sources& sources, bool withAlpha);

// A square job without alpha whose three compositions take at most kComposedOnceBytes: composes
// them whole, on up to `threads` threads, so that the bands of all twelve tiles are copied and
// turned from them instead of composed again for each turn. Nothing for other jobs, or when
// there is no memory for them: the bands are then composed from the grids, the same pixels.
inline constexpr std::size_t kComposedOnceBytes = std::size_t{48} << 20;
void composeSquareOnce(TileBands& bands, int threads);

// Rows [first, first + count) of tile `index` as buildTransitionSet makes it (W pixels a row,
// 0x00RRGGBB, with alpha as prepared), into `to`. Safe to call from several threads at once.
void tileBandRows(const TileBands& bands, std::size_t index, int first, int count, std::uint32_t* to);

// The same rows of transitionOrigins' tile `index` (kFromTileA, kFromTileB or black, as 0x00RRGGBB
// pixels, no alpha), made from the masks alone. With blend and `sharesOfB`, also each pixel's
// share of tile B there (0 to 255; 0 from neither tile).
void tileOriginRows(const TileBands& bands, std::size_t index, int first, int count, std::uint32_t* to,
                    std::uint32_t* sharesOfB = nullptr);
