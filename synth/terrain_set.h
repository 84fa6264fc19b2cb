#pragma once
// A set of tiles for N terrains: its terrains and its cells, one cell for every key. Every reader
// of a set (the atlas, the cells' files, the Tiled and Godot files, the preview, the seam check)
// walks its cells by their keys; the twelve classic tiles are a view of the two-terrain set.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "synth/corner_map.h"

struct TerrainLevels;  // synth/terrain_levels.h

// What a cell of a set stands for: the terrains on its four corners, which of the key's variants
// it is, and which frame. A new dimension of a set (the terrain across each side) is a new field
// here, a new field of TerrainSet that counts it, and a new step in cellKey and cellOfKey, the
// one place that numbers a set's cells; readers walk the cells by their keys as before.
struct CellKey {
    CellCorners corners;
    int variant = 0;
    int frame = 0;
};

// The terrains and the cells of a set of W x H tiles, in atlas order, `columns` a row. The
// cells of variant v are a block of the atlas below variant v - 1's; a cell's frames lie side by
// side in its row, frame f f cells right of frame 0.
struct TerrainSet {
    int terrains = 2;
    int W = 0, H = 0;
    int columns = 4;
    int variants = 1;
    int frames = 1;
    std::vector<int> frameMs{};  // each frame's duration, `frames` of them; empty when still
    // With variants or frames, for each cell: its weight among its key's variants (at frame 0),
    // and the cell whose pixels it has that is written: itself, an earlier variant's, or the
    // frame 0 of a cell that does not move. Empty otherwise: every cell weighs 1 and is written.
    std::vector<double> weights{};
    std::vector<int> sameAs{};
};

// The corner set of N terrains: a cell for every pattern of terrains on the four corners, N^4
// cells in N^2 rows of N^2.
TerrainSet cornerSet(int terrains, int W, int H);

int cellCount(const TerrainSet& set);
// The keys of a set, the cells of one variant's frame: N^4 for a corner set.
int keyCount(const TerrainSet& set);
// The key of cell n: for a corner set the corners of cornersOfAtlasCell(N, k) (synth/corner_map.h)
// where k runs along the rows of a variant's block, frames side by side.
CellKey cellKey(const TerrainSet& set, int cell);
// The keys in a row of a variant's block of the atlas, each `frames` cells wide: N^2.
int keysPerRow(const TerrainSet& set);
// The key's number among keyCount: atlasCellOfCorners' for a corner set.
int keyIndex(const TerrainSet& set, const CellKey& key);
// The cell of the key; -1 when the set has none.
int cellOfKey(const TerrainSet& set, const CellKey& key);
// A cell's weight among its key's variants (0: never placed), and whether its pixels are
// written: a variant whose pixels are an earlier one's is written once, as that one, and a cell
// that does not move has its frame 0 alone.
double cellWeight(const TerrainSet& set, int cell);
bool isWritten(const TerrainSet& set, int cell);
// Whether the cell is a tile the map editors place: written, and frame 0 of its key's variant
// (its other frames are its animation).
bool isTile(const TerrainSet& set, int cell);
// The cell a map shows at frame f of the set for the tile `cell` (frame 0 of its key's variant).
int frameCell(const TerrainSet& set, int cell, int frame);
// Whether frame 0 cell `cell` moves: its frames are written.
bool isAnimated(const TerrainSet& set, int cell);
// The rows of cells of the set's atlas.
int atlasCellRows(const TerrainSet& set);

// The twelve tiles of a classic job as a view of the set: tile n is cell cells[n], in file order
// 00 to 11, placed as it lies in the atlas. Only the two-terrain corner set has them.
struct TwelveTiles {
    std::array<int, 12> cells;
};
std::optional<TwelveTiles> twelveTiles(const TerrainSet& set);

// A set whose cells are made a band of rows at a time from its levels (synth/terrain_levels.h),
// never held whole; `levels` must outlive what reads the bands.
struct SetBands {
    TerrainSet set;
    const TerrainLevels* levels = nullptr;
};

// The set of the levels, and how its cells' pixels are made.
SetBands setBands(const TerrainLevels& levels);

// Rows [first, first + count) of cell `cell`, W pixels each (0x00RRGGBB, with alpha as the
// levels' bands are prepared), into `to`, one row `stride` pixels after the one before (0: W).
// Safe to call from several threads at once.
void cellRows(const SetBands& bands, int cell, int first, int count, std::uint32_t* to, std::size_t stride = 0);
