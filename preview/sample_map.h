#pragma once
#include <array>
#include <cstdint>

// The built-in 16 x 16 map, row by row: -1 tile A, -2 tile B, 0 to 11 a transition tile.
extern const std::array<std::int32_t, 256> SampleMap;

// Draws all 256 cells with black transparent: a grid for square jobs, a diamond for isometric.
void drawSampleMap();
