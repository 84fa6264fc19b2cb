#pragma once
// A map of corner cells: a terrain number on every cell corner, and each cell the atlas cell
// whose four corners they are. Square and isometric maps alike: cell (column, row) has corner
// (column, row) at its top-left (a diamond's top point), (column + 1, row) at its top-right
// (right point), (column + 1, row + 1) at its bottom-right (bottom point) and (column, row + 1)
// at its bottom-left (left point).
#include <cstdint>
#include <vector>

// A cell's four corners, each a terrain number (0 the bottom terrain).
struct CellCorners {
    int topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
};

struct CornerMap {
    int columns = 0;  // cells a row
    int rows = 0;
    std::vector<std::uint8_t> corners;  // (columns + 1) x (rows + 1), row by row
};

CornerMap cornerMapOf(int columns, int rows, int terrain = 0);
int cornerAt(const CornerMap& map, int x, int y);
void setCorner(CornerMap& map, int x, int y, int terrain);
CellCorners cellCorners(const CornerMap& map, int column, int row);

// The atlas cell with these corners in a set of N terrains. Two terrains keep the sixteen cells'
// own order (synth/corner_cells.h); more give cell topLeft * N^3 + topRight * N^2 +
// bottomRight * N + bottomLeft.
int atlasCellOfCorners(int terrains, const CellCorners& corners);
// The corners of an atlas cell: the inverse of atlasCellOfCorners.
CellCorners cornersOfAtlasCell(int terrains, int cell);
// How many cells the set of N terrains has: N^4.
int atlasCellCount(int terrains);

// The fixed 16 x 16 sample map of a job of N terrains; for two terrains the built-in SampleMap.
CornerMap sampleCornerMap(int terrains);
