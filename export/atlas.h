#pragma once
// The atlas of a set, which the Tiled and Godot files share: every cell of the tile size, so that
// every corner pattern of the terrains has a tile (sixteen, four a row, for two terrains); made
// and written a band of rows at a time, never held whole.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/save_tiles.h"
#include "image/sprites.h"
#include "synth/corner_cells.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "synth/transition_set.h"

inline constexpr int kAtlasColumns = 4;
inline constexpr int kAtlasRows = kAtlasCells / kAtlasColumns;

// The longest side of an image that both map editors load: an atlas of tiles up to 4096 x 4096.
inline constexpr int kMostAtlasSide = 16384;

// Whether the atlas of W x H tiles is no longer on either side than kMostAtlasSide.
constexpr bool atlasFits(int W, int H)
{
    return std::int64_t{kAtlasColumns} * W <= kMostAtlasSide && std::int64_t{kAtlasRows} * H <= kMostAtlasSide;
}

// The atlas of the bands' two-terrain set, as terrainAtlasRows and terrainAtlasFile make it for
// a set of that one level: the twelve tiles, tile A and tile B as their grids (with alpha where
// something is there), and each diagonal a pixel from tile B where either of its two
// single-corner tiles took it from tile B, from tile A where both took it from tile A, black
// elsewhere (with blend, a mixed pixel counts as taken from the tile of its larger share, as
// transitionOrigins says). Throws std::bad_alloc for want of memory.
void atlasRows(const TileBands& bands, int first, int count, std::uint32_t* to);
ExportFile atlasFile(const TileBands& bands, ImageFormat format, std::string memoryLine);

// The atlas of a set (synth/terrain_set.h) of the levels (synth/terrain_levels.h): its cells of
// the tile size in atlas order, set.columns a row; for N terrains N^2 x N^2 cells a variant, cell
// atlasCellOfCorners(N, corners) at column cell % N^2 of row cell / N^2, each variant's block
// below the one before. A cell whose pixels are an earlier variant's (isWritten) stays empty.
bool terrainAtlasFits(const TerrainSet& set);
// Why the set's atlas is refused: both sizes named.
std::string terrainAtlasTooBigMessage(const TerrainSet& set);

// Rows [first, first + count) of that atlas into `to`, its cells made on up to `threads`
// threads (the caller's and helpers that are free: runOnFreeThreads, which never starts one).
// What callers may rely on:
// - Calls for bands that do not overlap may run on any threads at once, in any order, of any
//   size (across rows of cells too), from inside tasks of runInParallel or runOnFreeThreads.
// - A call writes the count * width pixels at `to` and nothing else a caller sees; the pixels
//   are the same whatever the order, the band sizes, the threads and the calls beside it.
// - The first call that needs the levels' cells makes them (levelCells); a call beside it
//   waits until they are made. Without level cells a call may throw std::bad_alloc.
void terrainAtlasRows(const TerrainLevels& levels, int first, int count, std::uint32_t* to, int threads = 1);

// "atlas.bmp" (black is transparent) or "atlas.png" (its alpha is: levels prepared with alpha)
// of the set, written a band of rows at a time: the image writer may ask for its bands as
// terrainAtlasRows says, from several threads at once. Where the levels' cells are made once,
// each band is made straight into the writer's rows; else from a kept band of the atlas, taken
// by one call at a time (a call beside it makes its band on its own). For want of memory the
// export says memoryLine.
ExportFile terrainAtlasFile(std::shared_ptr<const TerrainLevels> levels, ImageFormat format, int threads, std::string memoryLine);

// Each cell of the set as its own file, named by its key: its four corners' terrain numbers from
// 0 in the order top-left, top-right, bottom-right, bottom-left (a diamond's top, right, bottom
// and left points), and in a set of variants its variant: "cell-0121.png", "cell-0121-3.png"; in
// cell order, a cell whose pixels are an earlier variant's not again.
std::string cellFileName(const TerrainSet& set, const CellKey& key, ImageFormat format);
std::string cellFileName(int terrains, int cell, ImageFormat format);
std::vector<ExportFile> cellFiles(std::shared_ptr<const TerrainLevels> levels, ImageFormat format);
