#pragma once
// What the panel draws where: the one layout that drawPanel draws and canvasExtent bounds.
#include <vector>

#include "image/sprites.h"
#include "preview/sample_map.h"
#include "synth/loaded_job.h"

// A picture of the panel and the top-left corner it is drawn at, in the coordinates drawPanel and
// drawSampleMap draw in.
struct PanelSprite {
    const Sprite* sprite = nullptr;
    int x = 0, y = 0;
};

// A part of the plane, in the same coordinates.
struct PanelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PanelLayout {
    std::vector<PanelSprite> sprites;  // drawn opaque, in this order
    PanelBox room;                     // what the panel takes besides its sprites: the canvas holds it
    MapGeometry map;                   // where the sample map lies
    // The classic window of the twelve tiles: its picture is the window's as it opens, 1000 x 700
    // from (0, 0). Else the picture is the whole canvas.
    bool classicWindow = false;
};

// A set with the twelve tiles: tile A above tile B, the masks beside them, the twelve tiles in
// three rows of four (variant 0's), a terrain's list of tile files in a row to their right, the
// sample map below. Any other set (synth/terrain_set.h): each terrain's tile files in a row with
// the masks it lies over the one below through, the atlas of every cell to their right (each
// variant's block), the sample map below them (preview/terrain_panel.h). The sprites are frame f
// of the set's: each tile and mask as that frame shows it, each cell its frame f (a cell that
// does not move its frame 0); where they lie is the same for every frame.
PanelLayout panelLayout(const LoadedJob& shown, int frame = 0);
