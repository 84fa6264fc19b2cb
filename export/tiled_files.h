#pragma once
// The files that make a job's tiles a terrain set of the Tiled map editor: an atlas of sixteen
// cells, a tileset with a corner terrain set over it, and the sample map painted with it.
#include <array>
#include <string>
#include <vector>

#include "export/save_tiles.h"
#include "platform/result.h"
#include "platform/types.h"
#include "synth/loaded_job.h"

// Which base tile fills each quarter of a cell, 'A' or 'B'.
struct CellQuarters {
    char nw, ne, sw, se;
};

// Cells 0 to 11 are tiles 0 to 11, 12 is tile A, 13 tile B, 14 and 15 the two diagonals.
inline constexpr int kAtlasCells = 16;
inline constexpr int kAtlasColumns = 4;
extern const std::array<CellQuarters, kAtlasCells> kCellQuarters;

// The sixteen cells of W x H, row by row.
Result<Picture> terrainAtlas(const LoadedJob& loaded);

// A cell's corners as Tiled writes them: "0,NE,0,SE,0,SW,0,NW", 1 for tile A, 2 for tile B.
std::string cellWangId(int cell);

std::string tilesetTsx(int W, int H, bool isometric);
std::string sampleMapTmx(int W, int H, bool isometric);

// atlas.bmp, tileset.tsx and sample.tmx of the loaded job.
Result<std::vector<ExtraFile>> tiledFiles(const LoadedJob& loaded);

inline constexpr const char* kTiledMemoryMessage = "not enough memory for the Tiled files.\r\nnothing saved.";
