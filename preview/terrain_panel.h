#pragma once
// The places of the panel of a set without the twelve tiles (preview/panel_layout.h): each
// terrain's tile in a column, beside each one above the bottom the masks it lies over the
// terrain below through, and to the right the atlas of every cell; the sample map goes below them.
#include "image/drawing_area.h"
#include "synth/loaded_job.h"

// The picture's margin, and the gap between the tiles and masks.
inline constexpr int kTerrainPanelMargin = 10;
inline constexpr int kTerrainPanelGap = 4;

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

