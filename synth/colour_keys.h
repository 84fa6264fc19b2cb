#pragma once
#include "image/colour.h"

// Mask colours: pure red selects tile A, pure green tile B (as the recipes pass them).
constexpr Colour redKey = rgb(255, 0, 0);
constexpr Colour greenKey = rgb(0, 255, 0);
