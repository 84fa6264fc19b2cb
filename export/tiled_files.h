#pragma once
// The files that make a job's tiles a terrain set of the Tiled map editor: an atlas of sixteen
// cells, a tileset with a corner terrain set over it, and the sample map painted with it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/save_tiles.h"
#include "platform/result.h"
#include "image/colour.h"
#include "synth/loaded_job.h"

// Which base tile fills each quarter of a cell, 'A' or 'B'.
struct CellQuarters {
    char nw, ne, sw, se;
};

// Cells 0 to 11 are tiles 0 to 11, 12 is tile A, 13 tile B, 14 and 15 the two diagonals.
inline constexpr int kAtlasCells = 16;
inline constexpr int kAtlasColumns = 4;
inline constexpr int kTileACell = 12;
inline constexpr int kTileBCell = 13;

// The cell that shows a code of the sample map (SampleMap: -1 tile A, -2 tile B, else a tile).
constexpr int atlasCellOf(std::int32_t sampleCode)
{
    return sampleCode == -1 ? kTileACell : sampleCode == -2 ? kTileBCell : sampleCode;
}
extern const std::array<CellQuarters, kAtlasCells> kCellQuarters;

// The sixteen cells of W x H, row by row, and when asked where each of their pixels came from:
// kFromTileA, kFromTileB, or black from neither or from nothing there (transitionCoverage).
struct TerrainAtlas {
    Sprite colours;
    Sprite coverage;  // empty unless asked for
};
Result<TerrainAtlas> terrainAtlas(const LoadedJob& loaded, bool withCoverage);

// What the tileset and its terrains are called: the output name's last part, and the job's
// terrain names, or where it names none tile A's and tile B's file names without folder and
// extension; "terrain", "tile A" and "tile B" where a name would be empty.
struct TiledNames {
    std::string tileset;
    std::string terrainA;
    std::string terrainB;
};
TiledNames tiledNames(const JobSpec& job);

// A cell's corners as Tiled writes them: "0,NE,0,SE,0,SW,0,NW", 1 for tile A, 2 for tile B.
std::string cellWangId(int cell);

// The tileset over "atlas.bmp" (black is transparent) or "atlas.png" (its alpha is).
std::string tilesetTsx(int W, int H, bool isometric, const TiledNames& names, ImageFormat atlasFormat);
std::string sampleMapTmx(int W, int H, bool isometric);

// The atlas in the format given, tileset.tsx and sample.tmx of the loaded job.
Result<std::vector<ExportFile>> tiledFiles(const LoadedJob& loaded, ImageFormat atlasFormat);

inline constexpr const char* kTiledMemoryMessage = "not enough memory for the Tiled files.\r\nnothing saved.";
