#pragma once
#include <cstdint>
#include <vector>

#include "platform/pixel_memory.h"

// Largest image we accept, in pixels: 8192 x 8192 at 4 bytes a pixel is 256 MiB.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// A decoded image: pixels 0x00RRGGBB, row by row from the top.
struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelVector<std::uint32_t> pixels;
    std::vector<bool> opaque;  // files with alpha: per pixel, alpha 128 or more; else empty
    std::int64_t halfTransparent = 0;  // pixels with alpha from 1 to 254 (after 16-bit rounding)
};
