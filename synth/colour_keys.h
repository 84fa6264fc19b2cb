#pragma once
#include "image/colour.h"

// Mask colours: pure red selects tile A, pure green tile B (as the recipes pass them).
constexpr Colour redKey = rgb(255, 0, 0);
constexpr Colour greenKey = rgb(0, 255, 0);

// How far from a key, in every channel, a TOML job's drawn mask colour may be and still count
// as the key: a soft brush's edge or a lossy save leaves such pixels inside areas painted pure.
constexpr int kNearKey = 8;

// Whether mask colour m is within kNearKey of `key` in each of red, green and blue.
constexpr bool isNearKey(Colour m, Colour key)
{
    if (m >> 24 != 0) return false;
    for (const int shift : {0, 8, 16}) {
        const int from = static_cast<int>(m >> shift & 0xFF), to = static_cast<int>(key >> shift & 0xFF);
        if (from - to > kNearKey || to - from > kNearKey) return false;
    }
    return true;
}
