#pragma once
// The places of the panel of a set without the twelve tiles (preview/panel_layout.h): each
// terrain's tile files in a row, beside each one above the bottom the masks it lies over the
// terrain below through, and to the right the atlas of every cell, its variants' blocks side by
// side; the sample map goes below them.
#include <vector>

#include "image/drawing_area.h"
#include "synth/loaded_job.h"

// The picture's margin, and the gap between the tiles and masks.
inline constexpr int kTerrainPanelMargin = 10;
inline constexpr int kTerrainPanelGap = 4;

// Where a part of the picture lies, in pixels of the drawing area.
struct PanelPlace {
    int x = 0, y = 0;
};

// Terrain t's tile files as the job's variants read them (0 the bottom terrain), file 0 first:
// one without a list, else each file that some variant takes; each as frame f of the set shows
// it (the frame f mod n of a strip of n).
std::vector<const Sprite*> terrainTileFiles(const LoadedJob& shown, int terrain, int frame = 0);

// The sources of level k (1 to N - 1) of variant v at frame f of the set: its tiles and masks as
// that frame shows them.
const Sources& frameLevelSources(const LoadedJob& shown, int level, int variant, int frame);


// The top-left corner of the atlas: of variant 0's block.
PanelPlace terrainAtlasPlace(const LoadedJob& shown);

// How the atlas shows the set's variants: `shown` blocks of N^2 x N^2 cells (the first ones, all
// of them unless the picture would pass the canvas's largest side, then as many as keep it
// within), `perRow` of them side by side, a margin apart.
struct AtlasBlocks {
    int shown = 1, perRow = 1;
};
AtlasBlocks terrainAtlasBlocks(const LoadedJob& shown);

// The top-left corner of variant v's block (v below AtlasBlocks::shown).
PanelPlace terrainBlockPlace(const LoadedJob& shown, int variant);

// Where the sample map starts: for square jobs the top-left of its first cell, for isometric
// ones the top-left of the first diamond's tile (the map's top point is hw to its right), laid
// out as today's map, below the panel and the atlas.
PanelPlace terrainMapPlace(const LoadedJob& shown);

// The width and height of the whole picture: the panel, the atlas and the sample map below.
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize terrainPictureSize(const LoadedJob& shown);
