#pragma once
#include <array>

#include "platform/types.h"

// The twelve transition tiles; the index is the tile's identity in the panel, map and export.
using TransitionSet = std::array<Sprite, 12>;

const TransitionSet& transitionSet();

// Isometric jobs: twelve compositions. Square jobs: three compositions and their quarter turns;
// a tile A that is not square ends the run before any tile is made.
void buildTransitionSet();
