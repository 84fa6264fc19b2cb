#pragma once
#include <array>
#include <cstdint>

// The built-in 16 x 16 sample map, row by row: -1 tile A, -2 tile B, 0 to 11 a transition tile.
extern const std::array<std::int32_t, 256> SampleMap;
