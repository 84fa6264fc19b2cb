#include "synth/colour_grid.h"

void ColourGrid::allocate(int w, int h)
{
    width = w;
    height = h;
    cells.assign(static_cast<std::size_t>(w) * h, 0);
}

void MaskStack::allocate(int w, int h)
{
    width = w;
    height = h;
    cells.assign(static_cast<std::size_t>(kLayers) * w * h, 0);
}
