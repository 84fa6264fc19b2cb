#include "synth/cell_names.h"

#include <algorithm>

#include "synth/corner_cells.h"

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

std::string cellName(int terrains, int cell)
{
    if (terrains > 2) return "cell " + cornerDigits(cornersOfAtlasCell(terrains, cell));
    if (cell < kTileACell) return "tile " + tileNumber(cell);
    if (cell == kTileACell) return "tile A";
    if (cell == kTileBCell) return "tile B";
    const auto [first, second] = kDiagonalParts[cell - kFirstDiagonalCell];
    return "the diagonal of tiles " + tileNumber(static_cast<int>(first)) + " and " + tileNumber(static_cast<int>(second));
}

std::string cellsNamed(int terrains, const std::vector<int>& cells)
{
    // The twelve tiles go first under one word ("tiles 03, 05 and 09"), then the atlas's other
    // cells by name; a set's cells under one word too ("cells 0112 and 0121").
    std::vector<std::string> items;
    if (terrains > 2) {
        for (const int cell : cells) items.push_back(cornerDigits(cornersOfAtlasCell(terrains, cell)));
        if (!items.empty()) items.front() = (items.size() == 1 ? "cell " : "cells ") + items.front();
    } else {
        const auto tiles = static_cast<std::size_t>(std::count_if(cells.begin(), cells.end(), [](int c) { return c < kTileACell; }));
        for (const int cell : cells)
            if (cell < kTileACell) items.push_back((items.empty() ? (tiles == 1 ? "tile " : "tiles ") : "") + tileNumber(cell));
        for (const int cell : cells)
            if (cell >= kTileACell) items.push_back(cellName(terrains, cell));
    }
    std::string named;
    for (std::size_t k = 0; k < items.size(); ++k) named += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return named;
}
