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
// 127) / 255 each, for shares that add up to 255 or less; shares of 0 and 0 give black.
constexpr std::uint32_t mixedPixel(std::uint32_t a, std::uint32_t b, std::uint32_t shareA, std::uint32_t shareB)
{
    // Two channels at a time, in the 16-bit halves of a word: each sum is at most 255 * 255 + 127
    // = 65152, so no half carries into the other, and for every v up to there
    // (v + 1 + (v >> 8)) >> 8 is v / 255. Plain word arithmetic, which the compiler vectorises.
    constexpr std::uint32_t kHalves = 0x00FF00FF;
    const auto mixHalves = [shareA, shareB](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t v = x * shareA + y * shareB + 0x007F007F;
        return (v + 0x00010001 + (v >> 8 & kHalves)) >> 8 & kHalves;
    };
    return mixHalves(a & kHalves, b & kHalves) | mixHalves(a >> 8 & kHalves, b >> 8 & kHalves) << 8;
}
