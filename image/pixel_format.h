#pragma once
#include <cstddef>
#include <cstdint>

#include "image/colour.h"

// Every sprite and the back buffer store a pixel as 0x00RRGGBB in 32 bits, top byte zero;
// a Colour is 0x00BBGGRR.
constexpr std::uint32_t pixelFromColour(Colour c)
{
    return (c & 0x0000FF) << 16 | (c & 0x00FF00) | (c & 0xFF0000) >> 16;
}
constexpr Colour colourFromPixel(std::uint32_t p)
{
    return (p & 0x0000FF) << 16 | (p & 0x00FF00) | (p & 0xFF0000) >> 16;
}

// Pixels a band of rows holds (64 KiB), for images made or written a band at a time: small
// enough to stay in the cache and to be reused for every band, large enough that the calls and
// writes are few.
inline constexpr std::size_t kBandPixels = std::size_t{16} << 10;
