#include "synth/cell_names.h"

#include <algorithm>

#include "synth/corner_cells.h"
#include "synth/terrain_set.h"

std::string tileNumber(int tile)
{
    return (tile < 10 ? "0" : "") + std::to_string(tile);
}

std::string cornerDigits(const CellCorners& c, int from)
{
    std::string digits;
    for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft}) digits += std::to_string(from + corner);
    return digits;
}

namespace {

// The number of the tile a cell is in the set's twelve tiles; -1 for another cell.
int tileOf(const TwelveTiles& twelve, int cell)
{
    const auto tile = std::find(twelve.cells.begin(), twelve.cells.end(), cell);
    return tile == twelve.cells.end() ? -1 : static_cast<int>(tile - twelve.cells.begin());
}

// A cell of a set with the twelve tiles, as the classic tile set names it: a tile by its file's
// number, else what the atlas holds there.
std::string classicCellName(const TwelveTiles& twelve, int cell)
{
    if (const int tile = tileOf(twelve, cell); tile >= 0) return "tile " + tileNumber(tile);
    if (cell == kTileACell) return "tile A";
    if (cell == kTileBCell) return "tile B";
    const auto [first, second] = kDiagonalParts[cell - kFirstDiagonalCell];
    return "the diagonal of tiles " + tileNumber(static_cast<int>(first)) + " and " + tileNumber(static_cast<int>(second));
}

}  // namespace

std::string cellName(int terrains, int cell)
{
    const TerrainSet set = cornerSet(terrains, 0, 0);
    if (const std::optional<TwelveTiles> twelve = twelveTiles(set)) return classicCellName(*twelve, cell);
    return "cell " + cornerDigits(cellKey(set, cell).corners);
}

std::string cellsNamed(int terrains, const std::vector<int>& cells)
{
    // The twelve tiles go first under one word ("tiles 03, 05 and 09"), then the atlas's other
    // cells by name; a set's cells under one word too ("cells 0112 and 0121").
    const TerrainSet set = cornerSet(terrains, 0, 0);
    std::vector<std::string> items;
    if (const std::optional<TwelveTiles> twelve = twelveTiles(set)) {
        const auto tiles = static_cast<std::size_t>(std::count_if(cells.begin(), cells.end(), [&](int c) { return tileOf(*twelve, c) >= 0; }));
        for (const int cell : cells)
            if (const int tile = tileOf(*twelve, cell); tile >= 0)
                items.push_back((items.empty() ? (tiles == 1 ? "tile " : "tiles ") : "") + tileNumber(tile));
        for (const int cell : cells)
            if (tileOf(*twelve, cell) < 0) items.push_back(classicCellName(*twelve, cell));
    } else {
        for (const int cell : cells) items.push_back(cornerDigits(cellKey(set, cell).corners));
        if (!items.empty()) items.front() = (items.size() == 1 ? "cell " : "cells ") + items.front();
    }
    std::string named;
    for (std::size_t k = 0; k < items.size(); ++k) named += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return named;
}
