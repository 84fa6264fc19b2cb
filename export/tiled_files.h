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
#include "synth/job.h"
#include "synth/loaded_job.h"

// What the tileset and its terrains are called: the output name's last part, and the job's
// terrain names, or where it names none the tiles' file names without folder and extension;
// "terrain", "tile A", "tile B" and "terrain K" where a name would be empty. A name taken from
// a file name follows the rule of terrain names (synth/terrain_name.h). A many-terrain job
// names terrains 3 to N in upperTerrains, bottom first.
struct TiledNames {
    std::string tileset;
    std::string terrainA;
    std::string terrainB;
    std::vector<std::string> upperTerrains{};
};
TiledNames tiledNames(const JobSpec& job);
// The names of all N terrains, bottom first.
std::vector<std::string> terrainNames(const TiledNames& names);

// The colours the terrain sets show their terrains in, bottom first: red and green, then blue,
// yellow, magenta, cyan, orange and violet. Channels are 0, 128 or 255.
struct TerrainColour {
    std::uint8_t red, green, blue;
};
inline constexpr std::array<TerrainColour, kMostTerrains> kTerrainColours = {{
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {128, 0, 255}}};


// A cell's corners as Tiled writes them: "0,NE,0,SE,0,SW,0,NW", colour c for terrain c - 1
// (for two terrains 1 for tile A, 2 for tile B). An isometric cell's NE, SE, SW and NW are its
// diamond's right, bottom, left and top points.
std::string cellWangId(int terrains, int cell);
std::string cellWangId(int cell);

// A variant's weight as the map editors read it: the shortest decimal that reads back as the
// same number ("0.6", "1", "0").
std::string weightText(double weight);

// The tileset of the set (synth/terrain_set.h) over "atlas.bmp" (black is transparent) or
// "atlas.png" (its alpha is), with a corner set of its terrains, named by `names`: every cell
// that is written a wang tile of its corners, a variant's weight as its probability where it is
// not 1 (Tiled's brush draws among the tiles of one wang id by it).
std::string tilesetTsx(const TerrainSet& set, bool isometric, const TiledNames& names, ImageFormat atlasFormat);
std::string sampleMapTmx(const TerrainSet& set, bool isometric, std::uint32_t variantSeed = 0);
// A map whose one layer, named layerName, shows each cell of `map` with the set's cell that
// mapCell gives it (synth/terrain_variants.h) over "tileset.tsx".
std::string mapTmx(const TerrainSet& set, bool isometric, const CornerMap& map, const std::string& layerName,
                   std::uint32_t variantSeed = 0);

// tileset.tsx and sample.tmx of the job, whose set (jobSet, synth/terrain_variants.h) the atlas
// in atlasFormat holds; each file's text is made as it is written, and a file that runs out of
// memory on the way says kTiledMemoryLine.
Result<std::vector<ExportFile>> tiledFiles(const JobSpec& job, const TerrainSet& jobSet, ImageFormat atlasFormat);

inline constexpr const char* kTiledMemoryLine = "not enough memory for the Tiled files.";
inline constexpr const char* kTiledMemoryMessage = "not enough memory for the Tiled files.\r\nnothing saved.";
