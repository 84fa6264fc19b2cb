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

// A job's set made in bands from its levels (synth/terrain_levels.h; prepared with alpha where a
// file of the export is PNG), which the files keep alive.
struct JobLevels {
    const JobSpec* job = nullptr;
    std::shared_ptr<const TerrainLevels> levels;
};

// Where the cells' pixels come from: a loaded job's cells, held whole; a job's levels; or the
// bands of a two-terrain job (prepared with alpha for PNG tiles). The atlas and the cells' files
// are made in bands from the levels whichever it is.
using ExportTiles = std::variant<const LoadedJob*, const TileBands*, JobLevels>;

// The files of the job's set (synth/terrain_set.h) in the order written. A set with the twelve
// tiles (two terrains): "00" to "11" in the choice's format, with cells the sixteen cells' files,
// then with tiled or godot the atlas (PNG with godot, else the tiles' format); tiles whose atlas
// is over kMostAtlasSide on a side fail with atlasTooBigMessage, and an atlas that runs out of
// memory as it is written fails the export with a line that names the files the choice makes
// ("not enough memory for the Tiled files."), then "nothing saved.". A set without them: the
// atlas is its tiles and always written, after every cell's file with cells; too big an atlas
// fails with terrainAtlasTooBigMessage before anything is made. Then, with tiled, tileset.tsx
// and sample.tmx; with godot, tileset.tres and sample.tscn. `threads` make the PNG tiles'
// coverage of a loaded job and the atlas's bands.
Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads = 1);

// The atlas and the Tiled and Godot files the choice asks for, as jobExportFiles makes them, for
// any number of terrains: without the twelve tiles and the cells' files.
Result<std::vector<ExportFile>> atlasExportFiles(const LoadedJob& loaded, const ExportChoice& choice, int threads = 1);

// What the export says when the atlas of W x H tiles is too big for the map editors: it names
// the files the choice makes (the Tiled files, the Godot files, or both) and ends "nothing saved."
std::string atlasTooBigMessage(const ExportChoice& choice, int W, int H);
