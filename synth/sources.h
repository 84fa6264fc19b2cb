#pragma once
#include <array>
#include <string>

#include "platform/types.h"
#include "synth/colour_grid.h"

// The inputs of the synthesis, loaded once and then only read.
struct Sources {
    Sprite tileA = 0;
    Sprite tileB = 0;
    std::array<Sprite, 3> maskSprite{};  // entry 2 only in isometric jobs
    int W = 0;                           // tile A decides the geometry of everything
    int H = 0;
    ColourGrid gridA;
    ColourGrid gridB;
    MaskStack maskStack;
};

const Sources& sources();

// Loads tile A, tile B, mask 0, mask 1 and (isometric jobs only) mask 2 from the job, in that
// order; the first that fails ends the run with "can't load '<path>'!".
void loadSources();

// Loads one mask image and copies its top-left (w + 1) x (h + 1) pixels into the layer.
Sprite loadMaskLayer(int layer, int w, int h, const std::string& path);
