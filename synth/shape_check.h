#pragma once
// Whether a set's cells keep the tile's shape: on a map every cell should cover what tile A covers
// (its footprint, synth/footprint.h). A pixel of that shape a cell leaves empty is a hole in the
// map; one it fills outside the shape lies over a neighbour.
#include <string>
#include <vector>

#include "synth/footprint.h"
#include "synth/job.h"
#include "synth/sources.h"
#include "synth/terrain_levels.h"

// A pixel of a cell, from its top-left corner.
struct CellPixel {
    int x = 0, y = 0;
};

// What a cell of a set misses of the shape, read from the cell as the export writes it: the
// pixels of the shape where it has nothing (alpha below 128: a PNG's transparent pixel, a BMP's
// black one), and those outside the shape where it has something; each count with its first
// pixel, row by row from the top-left.
struct CellShape {
    int cell = 0;  // the atlas's number (synth/corner_map.h)
    int empty = 0;
    CellPixel firstEmpty{};
    int outside = 0;
    CellPixel firstOutside{};
};

// The cells of the levels' set that miss `shape`, in cell order: with two terrains the sixteen
// atlas cells, with more every one of the N^4. The levels must be prepared with alpha
// (levelsOf with alpha). Made on up to `threads` threads.
std::vector<CellShape> cellShapes(const TerrainLevels& levels, const Footprint& shape, int threads = 1);

// Where atlas cell `cell` misses `shape`, W x H row by row, true at each pixel cellShapes counts.
std::vector<bool> shapeMisses(const TerrainLevels& levels, const Footprint& shape, int cell);

// The warning for cells that miss the shape; empty when none does. For the cells that leave
// pixels of it empty, the one that leaves most, and the others by name: "tile 01 leaves 23
// pixels of the tile's shape empty, the first at (47, 0), as do tiles 03, 05 and 09"; then, joined
// by "; ", those that fill pixels outside it: "tile 02 fills 5 pixels outside the tile's shape,
// the first at (0, 12)". A set of more than two terrains names its cells by their corners.
std::string shapeWarning(int terrains, const std::vector<CellShape>& cells);

// shapeWarning for the set the job's levels make (level k's sources at k - 1), tile A's shape
// taken from level 1's; empty too when the set cannot be made (its build says why).
std::string shapeWarning(const JobSpec& job, const std::vector<const Sources*>& levels, int threads = 1);
