#pragma once
#include <array>

#include "platform/types.h"

// The twelve transition tiles; the index is the tile's identity in the panel, map and export.
using TransitionSet = std::array<Sprite, 12>;

const TransitionSet& transitionSet();

// Isometric jobs: twelve compositions. Square jobs: three compositions and their quarter turns;
// a tile A that is not square ends the run before any tile is made.
void buildTransitionSet();

// The twelve tiles built again by the same recipe from two plain grids instead of tiles A and
// B: each pixel is kFromTileA or kFromTileB where the tile took it from that base tile, black
// where from neither. Only after buildTransitionSet.
constexpr Colour kFromTileA = 1, kFromTileB = 2;
TransitionSet transitionOrigins();
