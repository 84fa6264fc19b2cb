#pragma once
// Inside platform/ only: the pixel buffers behind sprites and the back buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixel_format.h"
#include "platform/pixel_memory.h"
#include "platform/types.h"

// Pixels 0x00RRGGBB with the top byte zero, row by row, no padding.
struct Surface {
    int width = 0;
    int height = 0;
    PixelVector<std::uint32_t> pixels;

    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

Surface* spriteSurface(Sprite sprite);  // nullptr for a handle that names no sprite
Surface* drawingAreaSurface();          // nullptr while no drawing area is open

// A black surface; nullptr for a size below 1 x 1 or above kMaxImagePixels, or without memory.
std::unique_ptr<Surface> createBlankSurface(int width, int height);

Picture pictureFromSurface(const Surface* surface);
