#pragma once
// The shape a set's cells cover: where tile A has something. Drawn masks are mirrored and turned
// about its middle, so that a diamond centred on a column (rows 1, 5, 9 ... pixels wide) mirrors
// onto itself as one centred between two columns does.
#include <cstdint>
#include <vector>

#include "synth/colour_grid.h"

// A point in half pixels: (x2 / 2, y2 / 2), so that the middle of a run of an even number of
// pixels is exact.
struct HalfPoint {
    int x2 = 0, y2 = 0;
};

struct Footprint {
    int W = 0, H = 0;
    // Per row, the covered run [first[y], last[y]] (inclusive), from the row's first covered
    // pixel to its last, holes inside filled; first > last in a row with none.
    std::vector<int> first, last;
    // The runs' bounding box, inclusive; the whole tile when nothing is covered.
    int left = 0, top = 0, right = -1, bottom = -1;
    bool coversNothing = false;  // nothing was covered: the whole tile stands in
    // A diamond's four points: the middle of the covered run of its top row, right column,
    // bottom row and left column.
    HalfPoint topPoint, rightPoint, bottomPoint, leftPoint;

    bool covers(int x, int y) const
    {
        return y >= 0 && y < H && x >= first[static_cast<std::size_t>(y)] && x <= last[static_cast<std::size_t>(y)];
    }
};

// The footprint of a W x H tile whose covered pixels `there` marks (Sources::thereA). A tile
// that covers nothing gives the whole rectangle.
Footprint footprintOf(const ThereMap& there, int W, int H);

// The shape a job's cells cover: the footprint of tile A, or, for an isometric job whose tile A
// covers whole rows only (a texture not cut to a diamond), our own diamond of the tile's size,
// leaving the last row empty when `lastRowEmpty` (the job's row shift), as the masks are made
// for it (maskFootprint).
Footprint tileShape(const ThereMap& thereA, int W, int H, bool isometric, bool lastRowEmpty);

// For every pixel of the footprint's W x H rectangle (row by row), the index of the nearest
// pixel the footprint covers (itself where it is covered), by steps to a side neighbour, ties
// broken the same way on every run.
std::vector<std::uint32_t> nearestCovered(const Footprint& footprint);
