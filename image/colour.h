#pragma once
#include <cstdint>
#include <vector>

// 0x00BBGGRR: red in the low byte, the top byte zero. Compared as whole values.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b)
{
    return static_cast<Colour>(r & 0xFF) | static_cast<Colour>(g & 0xFF) << 8 |
           static_cast<Colour>(b & 0xFF) << 16;
}

// What ReadPixel answers outside an image: all bits set, equal to no colour.
constexpr Colour kInvalidColour = 0xFFFFFFFF;

// A plain picture in memory, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
