#pragma once
// Checks of a map read back from an export as each cell's corners, row by row: neighbours
// agree on the corners they share, and what a many-terrain sample map must show.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "synth/corner_map.h"

namespace corner_checks {

// The first place where two neighbouring cells disagree on a shared corner, or "".
inline std::string disagreement(const std::vector<CellCorners>& cells, int columns, int rows)
{
    const auto at = [&](int c, int r) { return cells[static_cast<std::size_t>(r * columns + c)]; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const CellCorners k = at(c, r);
            const std::string where = "cell " + std::to_string(c) + ", " + std::to_string(r);
            if (c + 1 < columns && (at(c + 1, r).topLeft != k.topRight || at(c + 1, r).bottomLeft != k.bottomRight))
                return where + " and the cell to its right";
            if (r + 1 < rows && (at(c, r + 1).topLeft != k.bottomLeft || at(c, r + 1).topRight != k.bottomRight))
                return where + " and the cell below it";
        }
    }
    return "";
}

struct Shown {
    std::set<int> terrains;
    std::set<std::pair<int, int>> pairsInACell;  // (lower, higher)
    int cellsOfThree = 0;
};

inline Shown shown(const std::vector<CellCorners>& cells)
{
    Shown s;
    for (const CellCorners& k : cells) {
        const std::set<int> in = {k.topLeft, k.topRight, k.bottomRight, k.bottomLeft};
        s.terrains.insert(in.begin(), in.end());
        for (const int a : in)
            for (const int b : in)
                if (a < b) s.pairsInACell.insert({a, b});
        s.cellsOfThree += in.size() >= 3;
    }
    return s;
}

// "" when the map shows every one of N terrains, each pair (k - 1, k) in some cell, and a cell
// with three terrains; else what it lacks.
inline std::string lacks(const std::vector<CellCorners>& cells, int terrains)
{
    const Shown s = shown(cells);
    std::string missing;
    for (int k = 0; k < terrains; ++k)
        if (!s.terrains.contains(k)) missing += "terrain " + std::to_string(k) + "; ";
    for (int k = 1; k < terrains; ++k)
        if (!s.pairsInACell.contains({k - 1, k})) missing += "a border of " + std::to_string(k - 1) + " and " + std::to_string(k) + "; ";
    if (s.cellsOfThree == 0) missing += "a cell of three terrains; ";
    for (const int t : s.terrains)
        if (t < 0 || t >= terrains) missing += "only terrains below " + std::to_string(terrains) + "; ";
    return missing;
}

}  // namespace corner_checks
