#pragma once
// The panel of a job of more than two terrains: each terrain's tile in a column, beside each one
// above the bottom the masks it lies over the terrain below through, and to the right the atlas
// of every corner combination; the sample map goes below them.
#include "image/drawing_area.h"
#include "synth/loaded_job.h"

// Where a part of the picture lies, in pixels of the drawing area.
struct PanelPlace {
    int x = 0, y = 0;
};

// The top-left corner of the atlas.
PanelPlace terrainAtlasPlace(const LoadedJob& shown);

// Where the sample map starts: for square jobs the top-left of its first cell, for isometric
// ones the top-left of the first diamond's tile (the map's top point is hw to its right), laid
// out as today's map, below the panel and the atlas.
PanelPlace terrainMapPlace(const LoadedJob& shown);

// The width and height of the whole picture: the panel, the atlas and the sample map below.
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize terrainPictureSize(const LoadedJob& shown);

// Draws the tiles, the masks and the atlas, opaque; clipped at the drawing area's edges.
void drawTerrainPanel(DrawingArea& area, const LoadedJob& shown);
