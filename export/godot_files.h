#pragma once
// The files that make a job's tiles a Godot 4 terrain set: a TileSet over the PNG atlas
// (export/atlas.h) with a Match Corners terrain set, and a scene with the sample map painted in it.
#include <cstdint>
#include <string>
#include <vector>

#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "platform/result.h"
#include "synth/loaded_job.h"

// The TileSet over "atlas.png" (in the same folder), in Godot's text format, with one Match
// Corners set of as many terrains as `names` has, named as the Tiled export names them: every
// atlas cell once per terrain as its centre (alternative k has centre terrain k), each with its
// four corners. Two terrains: alternative 0 centre tile A, 1 centre tile B.
// A set of variants (synth/terrain_set.h) declares each cell that is written, its weight as
// each alternative's probability where it is not 1: Godot pools the tiles of one pattern and
// draws among them by it.
std::string godotTileSet(const TerrainSet& set, bool isometric, const TiledNames& names);

// The alternative of a cell placed in the sample scene: the terrain most of its corners hold,
// the lowest of them on a tie (for two terrains: 1, centre tile B, when at least three of its
// corners are tile B, else 0). Godot turns a corner into a painted terrain p when every cell
// around it is painted or already has centre p, so a cell centred on the terrain it mostly
// shows keeps its look when the artist paints that terrain beside it.
int sampleAlternative(int terrains, int cell);
int sampleAlternative(int cell);

// The map data of a TileMapLayer holding the set's sample map, each cell the one mapCell gives
// it (synth/terrain_variants.h): format 0, then per cell int16 x, int16 y, uint16 source, atlas
// x, atlas y and alternative, little-endian.
std::vector<std::uint8_t> sampleMapData(const TerrainSet& set, std::uint32_t variantSeed = 0);

// A scene whose one TileMapLayer over "tileset.tres" holds the set's sample map.
std::string sampleScene(const TerrainSet& set, std::uint32_t variantSeed = 0);

// tileset.tres and sample.tscn of the job, whose set (jobSet, synth/terrain_variants.h) its
// atlas.png holds; each file's text is made as it is written (the TileSet's a piece at a time),
// and a file that runs out of memory on the way says kGodotMemoryLine.
Result<std::vector<ExportFile>> godotFiles(const JobSpec& job, const TerrainSet& jobSet);

inline constexpr const char* kGodotMemoryLine = "not enough memory for the Godot files.";
inline constexpr const char* kGodotMemoryMessage = "not enough memory for the Godot files.\r\nnothing saved.";
