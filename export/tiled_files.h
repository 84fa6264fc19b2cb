#pragma once
// The files that make a job's tiles a terrain set of the Tiled map editor: a tileset with a
// corner terrain set over the atlas (export/atlas.h), and the sample map painted with it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/atlas.h"
#include "export/save_tiles.h"
#include "platform/result.h"
#include "image/colour.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"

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
// A map of W x H tiles whose one layer, named layerName, shows each cell of `map` with the tile
// of its corners in the set of N terrains over "tileset.tsx".
std::string mapTmx(int W, int H, bool isometric, int terrains, const CornerMap& map, const std::string& layerName);

// tileset.tsx and sample.tmx of the job, whose tiles are W x H, over its atlas in atlasFormat.
Result<std::vector<ExportFile>> tiledFiles(const JobSpec& job, int W, int H, ImageFormat atlasFormat);

inline constexpr const char* kTiledMemoryMessage = "not enough memory for the Tiled files.\r\nnothing saved.";
