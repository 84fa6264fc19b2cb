#pragma once
// The one list of the files an export of a job writes: F2 and the batch command both take it
// from here, so the same job and choice give the same files, bytes and order everywhere.
#include <optional>
#include <variant>
#include <vector>

#include "export/save_tiles.h"
#include "platform/result.h"
#include "synth/loaded_job.h"
#include "synth/transition_set.h"

// What an export writes besides the twelve tiles, and in which format.
struct ExportChoice {
    std::optional<ImageFormat> format = std::nullopt;  // nothing: the format of tile A's file
    bool tiled = false;  // the atlas, tileset.tsx and sample.tmx for the Tiled map editor
    bool godot = false;  // atlas.png, tileset.tres and sample.tscn for Godot 4
};

// Where the tiles' pixels come from: a loaded job's built set, or bands of rows made as each
// file is written (prepared with alpha for PNG; tiles only, as the Tiled and Godot files need
// the whole set).
using ExportTiles = std::variant<const LoadedJob*, const TileBands*>;

// The files in the order written: "00" to "11" in the choice's format; with tiled, the atlas
// (PNG with godot, else the tiles' format), tileset.tsx and sample.tmx; with godot, atlas.png
// unless tiled gave it, tileset.tres and sample.tscn. `threads` make the PNG tiles' coverage.
Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads = 1);
