#pragma once
// The sixteen corner cells of two terrains: every pattern of A and B on a cell's four corners has
// one. The atlas of the map editors' exports holds them in this order; the seam check pairs them.
#include <array>
#include <cstddef>

// Which base tile fills each quarter of a cell, 'A' or 'B'.
struct CellQuarters {
    char nw, ne, sw, se;
};

// Cells 0 to 11 are tiles 0 to 11, 12 is tile A, 13 tile B, 14 and 15 the two diagonals.
inline constexpr int kAtlasCells = 16;
inline constexpr int kTileACell = 12;
inline constexpr int kTileBCell = 13;
inline constexpr int kFirstDiagonalCell = 14;

// The quarters of tiles 0 to 11 as the tile set defines them, then tile A, tile B and the
// diagonals that complete the sixteen corner patterns.
inline constexpr std::array<CellQuarters, kAtlasCells> kCellQuarters = {{
    {'B', 'A', 'B', 'A'},
    {'B', 'B', 'A', 'A'},
    {'A', 'A', 'B', 'B'},
    {'A', 'B', 'A', 'B'},
    {'A', 'A', 'B', 'A'},
    {'A', 'B', 'A', 'A'},
    {'B', 'A', 'A', 'A'},
    {'A', 'A', 'A', 'B'},
    {'B', 'B', 'A', 'B'},
    {'B', 'A', 'B', 'B'},
    {'A', 'B', 'B', 'B'},
    {'B', 'B', 'B', 'A'},
    {'A', 'A', 'A', 'A'},
    {'B', 'B', 'B', 'B'},
    {'A', 'B', 'B', 'A'},
    {'B', 'A', 'A', 'B'},
}};

// The single-corner tiles whose tile B corners make each diagonal cell; where both took a pixel
// from tile B, the first one's is used.
inline constexpr std::size_t kDiagonalParts[2][2] = {{4, 5}, {6, 7}};
