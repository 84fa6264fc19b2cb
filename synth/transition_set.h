#pragma once
#include <array>

#include "platform/result.h"
#include "platform/sprites.h"
#include "synth/job.h"
#include "synth/sources.h"

// The twelve transition tiles; the index is the tile's identity in the panel, map and export.
using TransitionSet = std::array<Sprite, 12>;

// Isometric jobs: twelve compositions. Square jobs: three compositions and their quarter turns;
// a tile A that is not square fails before any tile is made. The tiles are made on up to
// `threads` threads; the result is the same for any number.
Result<TransitionSet> buildTransitionSet(const JobSpec& job, const Sources& sources, int threads = 1);

// The twelve tiles built again by the same recipe from two plain grids instead of tiles A and
// B: each pixel is kFromTileA or kFromTileB where the tile took it from that base tile, black
// where from neither.
constexpr Colour kFromTileA = 1, kFromTileB = 2;
Result<TransitionSet> transitionOrigins(const JobSpec& job, const Sources& sources, int threads = 1);

// The same, but black also where the base tile it came from has nothing there
// (Sources::thereA, thereB): where an image with alpha is transparent.
Result<TransitionSet> transitionCoverage(const JobSpec& job, const Sources& sources, int threads = 1);
