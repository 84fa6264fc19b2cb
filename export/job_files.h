#pragma once
// The one list of the files an export of a job writes: F2 and the batch command both take it
// from here, so the same job and choice give the same files, bytes and order everywhere.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "export/save_tiles.h"
#include "platform/result.h"
#include "synth/loaded_job.h"
#include "synth/terrain_levels.h"
#include "synth/transition_set.h"

// What an export writes besides the twelve tiles, and in which format.
struct ExportChoice {
    std::optional<ImageFormat> format = std::nullopt;  // nothing: the format of tile A's file
    bool tiled = false;  // the atlas, tileset.tsx and sample.tmx for the Tiled map editor
    bool godot = false;  // atlas.png, tileset.tres and sample.tscn for Godot 4
    bool cells = false;  // every atlas cell as its own file, cell-0121.png and the like (cellFileName)
};

// Where the tiles' pixels come from: a loaded job's built set, or bands of rows made as each
// file is written (prepared with alpha for PNG tiles). The atlas is made in bands either way.
using ExportTiles = std::variant<const LoadedJob*, const TileBands*>;

// The files in the order written: "00" to "11" in the choice's format; with tiled or godot the
// atlas (PNG with godot, else the tiles' format); with tiled, tileset.tsx and sample.tmx; with
// godot, tileset.tres and sample.tscn. `threads` make the PNG tiles' coverage of a loaded job.
// Tiles whose atlas is over kMostAtlasSide on a side fail with atlasTooBigMessage; an atlas
// that runs out of memory as it is written fails the export with a line that names the files
// the choice makes ("not enough memory for the Tiled files."), then "nothing saved.".
// With cells, the sixteen cells' files follow the twelve tiles (before the atlas). A loaded job
// of more than two terrains gives terrainExportFiles' files.
Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads = 1);

// The atlas and the Tiled and Godot files the choice asks for, as jobExportFiles makes them, for
// any number of terrains: without the twelve tiles and the cells' files.
Result<std::vector<ExportFile>> atlasExportFiles(const LoadedJob& loaded, const ExportChoice& choice, int threads = 1);

// The files of a set of more than two terrains: the atlas (terrainAtlasFile, PNG with godot,
// else `format`), with cells every cell's file in `format`, then the Tiled and Godot files as
// the choice asks. An atlas over kMostAtlasSide on a side fails with terrainAtlasTooBigMessage
// before anything is made. `levels` (prepared with alpha for PNG) keeps what it needs alive.
Result<std::vector<ExportFile>> terrainExportFiles(std::shared_ptr<const TerrainLevels> levels, const JobSpec& job,
                                                   ImageFormat format, const ExportChoice& choice, int threads = 1);

// A loaded job's levels (synth/terrain_levels.h), pointing into it: it must outlive them.
Result<TerrainLevels> loadedLevels(const LoadedJob& loaded, bool withAlpha);

// What the export says when the atlas of W x H tiles is too big for the map editors: it names
// the files the choice makes (the Tiled files, the Godot files, or both) and ends "nothing saved."
std::string atlasTooBigMessage(const ExportChoice& choice, int W, int H);
