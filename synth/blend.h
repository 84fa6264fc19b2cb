#pragma once
// Soft borders: with a job's blend, a mask colour with blue 0 and red + green = 255 (the
// anti-aliased edge a paint program draws between pure red and pure green) mixes the two tiles,
// each by its share of the mask colour out of 255. A TOML job's drawn masks are read into such
// colours once, as they are loaded (maskColourRead).
#include <cstdint>

#include "image/colour.h"
#include "synth/colour_keys.h"

// Whether mask colour m mixes: blue 0 and red + green = 255. Pure red and pure green do, with
// shares of 255 and 0, which give one tile's pixel exactly.
constexpr bool isBlendColour(Colour m)
{
    return m >> 16 == 0 && (m & 0xFF) + (m >> 8 & 0xFF) == 255;
}

// Whether a drawn mask colour lies between red and green: its blue below both its red and its
// green, whatever they add up to (an anti-aliased brush seldom keeps them at 255, and a blur
// brings in a little blue). Colours near a key count as the key instead (isNearKey).
constexpr bool isBetweenRedAndGreen(Colour m)
{
    const Colour red = m & 0xFF, green = m >> 8 & 0xFF, blue = m >> 16;
    return blue < red && blue < green && !isNearKey(m, redKey) && !isNearKey(m, greenKey);
}

// A colour between red and green as the blend colour of the same share: (s, 255 - s, 0) with
// s = 255 * red / (red + green), rounded; a colour whose red and green add up to 255 already
// keeps them.
constexpr Colour blendColourOf(Colour m)
{
    const std::uint32_t red = m & 0xFF, sum = red + (m >> 8 & 0xFF);
    const std::uint32_t share = (255 * red + sum / 2) / sum;
    return rgb(static_cast<int>(share), static_cast<int>(255 - share), 0);
}

// How a TOML job reads a drawn mask's colour: near a key as the key; between red and green,
// with blend, as its blend colour; any other colour, and one between red and green without
// blend (which stays empty), as it is.
constexpr Colour maskColourRead(Colour m, bool blend)
{
    if (isNearKey(m, redKey)) return redKey;
    if (isNearKey(m, greenKey)) return greenKey;
    return blend && isBetweenRedAndGreen(m) ? blendColourOf(m) : m;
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
