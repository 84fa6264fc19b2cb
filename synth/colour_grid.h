#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_memory.h"
#include "image/colour.h"

// Pixels of one tile, left unwritten by allocate, addressed as (x, y). Stored row by row, the order in which the
// builds walk them.
struct ColourGrid {
    int width = 0;
    int height = 0;
    PixelVector<Colour> cells;

    void allocate(int w, int h);
    Colour& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    Colour at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
    const Colour* row(int y) const { return cells.data() + static_cast<std::size_t>(y) * width; }
};

// Per pixel of a grid, 1 where something is there and 0 where not: a byte each, so that bands
// of rows can be filled side by side and read by the compositor's vectorised loop.
using ThereMap = PixelVector<std::uint8_t>;

// Three mask layers of one tile size, each a grid, addressed as (layer, x, y).
struct MaskStack {
    static constexpr int kLayers = 3;
    std::array<ColourGrid, kLayers> layers;

    Colour& at(int layer, int x, int y) { return layers[static_cast<std::size_t>(layer)].at(x, y); }
    Colour at(int layer, int x, int y) const { return layers[static_cast<std::size_t>(layer)].at(x, y); }
    const Colour* row(int layer, int y) const { return layers[static_cast<std::size_t>(layer)].row(y); }
};
