/*
 * Sizes a grid's storage to match its dimensions.
 */
#include "synth/colour_grid.h"

void ColourGrid::allocate(int w, int h)
{
    width = w;
    height = h;
    // Multiplied as size_t, since int could overflow.
    cells.resize(static_cast<std::size_t>(w) * h);
}
