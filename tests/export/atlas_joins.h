#pragma once
// Joins counted along the atlas as the export writes it, apart from the check's own count:
// every pair of keys that can lie side by side, in every variant of each and every frame of the
// set (a map plays every cell's frame f at once), compared pixel by pixel along the edge they
// share, by the terrain each pixel shows (fixtures::flatTileColour's families).
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/atlas.h"
#include "synth/corner_map.h"
#include "synth/footprint.h"
#include "synth/loaded_job.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "tests/synth/tile_jobs.h"

namespace atlas_joins {

// The tile shapes the joins are counted on: a square, our own diamond, and one whose last row
// is empty.
struct Shape {
    const char* name;
    int W, H;
    bool isometric;
    bool rowShift;
};
constexpr Shape kShapes[] = {{"square 10 x 10", 10, 10, false, false},
                             {"isometric 18 x 8", 18, 8, true, false},
                             {"isometric 16 x 8, row shift", 16, 8, true, true}};

inline Footprint footprintOf(const Shape& s)
{
    return ownFootprint(s.W, s.H, s.isometric, s.rowShift ? DiamondRows::lastEmpty : DiamondRows::whole);
}

struct Point {
    int x, y;
};

// A cell's edge pixels, north, east, south and west, each from its first corner to its second
// (north and south from west to east, east and west from north to south), found from the
// footprint alone: a pixel it covers with one it does not cover beside it across that side; a
// square's outer rows and columns.
using Edges = std::array<std::vector<Point>, 4>;

inline Edges edgesOf(const Footprint& shape, bool isometric)
{
    Edges edges;
    const int W = shape.W, H = shape.H;
    if (!isometric) {
        for (int x = 0; x < W; ++x) {
            edges[0].push_back({x, 0});
            edges[2].push_back({x, H - 1});
        }
        for (int y = 0; y < H; ++y) {
            edges[1].push_back({W - 1, y});
            edges[3].push_back({0, y});
        }
        return edges;
    }
    int left = W, right = -1, top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (shape.covers(x, y)) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Which half a pixel lies in, about the middle of what the footprint covers.
    const int cx2 = left + right, cy2 = top + bottom;
    for (int y = 0; y < H; ++y) {
        std::array<std::vector<Point>, 4> row;
        for (int x = 0; x < W; ++x) {
            if (!shape.covers(x, y)) continue;
            const bool toRight = 2 * x >= cx2, toLeft = 2 * x <= cx2, upper = 2 * y <= cy2, lower = 2 * y >= cy2;
            const bool up = !shape.covers(x, y - 1), down = !shape.covers(x, y + 1), l = !shape.covers(x - 1, y), r = !shape.covers(x + 1, y);
            if (toRight && upper && (r || up)) row[0].push_back({x, y});
            if (toRight && lower && (r || down)) row[1].push_back({x, y});
            if (toLeft && lower && (l || down)) row[2].push_back({x, y});
            if (toLeft && upper && (l || up)) row[3].push_back({x, y});
        }
        // East runs from the right point down to the bottom one, west from the top point down to
        // the left one: along a row, right to left.
        for (const int e : {1, 3}) std::reverse(row[static_cast<std::size_t>(e)].begin(), row[static_cast<std::size_t>(e)].end());
        for (std::size_t e = 0; e < 4; ++e) edges[e].insert(edges[e].end(), row[e].begin(), row[e].end());
    }
    return edges;
}

// The whole atlas of the job's set, as the export writes it.
struct Atlas {
    TerrainSet set;
    int width = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int cell, Point p) const
    {
        const int column = cell % set.columns, row = cell / set.columns;
        return pixels[static_cast<std::size_t>(row * set.H + p.y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(column * set.W + p.x)];
    }
};

inline Atlas atlasOf(const JobSpec& job, const LoadedJob& loaded)
{
    const Result<TerrainLevels> levels = levelsOf(job, allLevelSources(loaded));
    if (!levels) throw std::runtime_error(levels.error);
    Atlas atlas{levels->set, levels->set.columns * levels->set.W, {}};
    const int rows = atlasCellRows(atlas.set) * atlas.set.H;
    atlas.pixels.resize(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(rows));
    terrainAtlasRows(*levels, 0, rows, atlas.pixels.data());
    return atlas;
}

// Pixels along the edges where cells of the set that can lie side by side show different
// terrains (or a pixel of no terrain): for every pair of keys that can be east or south
// neighbours, every variant of each, in every frame. A cell written once (a variant as an
// earlier one, a frame of a cell that does not move as its frame 0) is read where it was
// written, and its own slot must be empty.
struct JoinCount {
    int differ = 0;
    int emptySlotsWithPixels = 0;
    std::string first;
};

inline JoinCount countJoins(const Atlas& atlas, const Edges& edges)
{
    const TerrainSet& set = atlas.set;
    const int keys = keyCount(set);
    JoinCount count;
    for (int cell = 0; cell < cellCount(set); ++cell) {
        if (isWritten(set, cell)) continue;
        for (const auto& edge : edges)
            for (const Point p : edge) count.emptySlotsWithPixels += atlas.at(cell, p) != 0;
    }
    const auto shown = [&](int cell) { return set.sameAs.empty() ? cell : set.sameAs[static_cast<std::size_t>(cell)]; };
    const auto compare = [&](int a, int b, const std::vector<Point>& side, const std::vector<Point>& across, const char* how) {
        if (side.size() != across.size()) {
            ++count.differ;
            return;
        }
        for (std::size_t k = 0; k < side.size(); ++k) {
            const int ta = fixtures::terrainOfPixel(atlas.at(shown(a), side[k])), tb = fixtures::terrainOfPixel(atlas.at(shown(b), across[k]));
            if (ta >= 0 && ta == tb) continue;
            if (count.differ++ == 0) count.first = "cell " + std::to_string(a) + " and cell " + std::to_string(b) + " " + how + ", pixel " + std::to_string(k);
        }
    };
    for (int x = 0; x < keys; ++x)
        for (int y = 0; y < keys; ++y) {
            const CellCorners a = cornersOfAtlasCell(set.terrains, x), b = cornersOfAtlasCell(set.terrains, y);
            const bool east = a.topRight == b.topLeft && a.bottomRight == b.bottomLeft;
            const bool south = a.bottomLeft == b.topLeft && a.bottomRight == b.topRight;
            for (int f = 0; f < set.frames; ++f)
                for (int v = 0; v < set.variants; ++v)
                    for (int w = 0; w < set.variants; ++w) {
                        const int cellA = cellOfKey(set, {a, v, f}), cellB = cellOfKey(set, {b, w, f});
                        if (east) compare(cellA, cellB, edges[1], edges[3], "east of it");
                        if (south) compare(cellA, cellB, edges[2], edges[0], "south of it");
                    }
        }
    return count;
}

}  // namespace atlas_joins
