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

// The TileSet over "atlas.png" (in the same folder), in Godot's text format: every atlas cell
// twice, alternative 0 with centre tile A and alternative 1 with centre tile B, each with its
// four corners. Terrain 0 is tile A, terrain 1 tile B, named as the Tiled export names them.
std::string godotTileSet(int W, int H, bool isometric, const TiledNames& names);

// The alternative of a cell placed in the sample scene: 1 (centre tile B) when at least three
// of its corners are tile B, else 0.
int sampleAlternative(int cell);

// The map data of a TileMapLayer holding the sample map: format 0, then per cell int16 x,
// int16 y, uint16 source, atlas x, atlas y and alternative, little-endian.
std::vector<std::uint8_t> sampleMapData();

// A scene whose one TileMapLayer over "tileset.tres" holds the sample map.
std::string sampleScene();

// tileset.tres and sample.tscn of the job, whose tiles are W x H, over its atlas.png.
Result<std::vector<ExportFile>> godotFiles(const JobSpec& job, int W, int H);

inline constexpr const char* kGodotMemoryMessage = "not enough memory for the Godot files.\r\nnothing saved.";
