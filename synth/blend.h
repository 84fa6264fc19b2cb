#pragma once
// Soft borders: with a job's blend, a mask colour with blue 0 and red + green = 255 (the
// anti-aliased edge a paint program draws between pure red and pure green) mixes the two tiles,
// each by its share of the mask colour out of 255.
#include <cstdint>

#include "image/colour.h"

// Whether mask colour m mixes: blue 0 and red + green = 255. Pure red and pure green do, with
// shares of 255 and 0, which give one tile's pixel exactly.
constexpr bool isBlendColour(Colour m)
{
    return m >> 16 == 0 && (m & 0xFF) + (m >> 8 & 0xFF) == 255;
}

// Two pixels (0x00RRGGBB or Colour alike) mixed channel by channel, (a * shareA + b * shareB +
// 127) / 255 each; shares of 0 and 0 give black.
constexpr std::uint32_t mixedPixel(std::uint32_t a, std::uint32_t b, std::uint32_t shareA, std::uint32_t shareB)
{
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= ((a >> shift & 0xFF) * shareA + (b >> shift & 0xFF) * shareB + 127) / 255 << shift;
    return mixed;
}
