#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixel_format.h"
#include "platform/types.h"

// The sprite facility. Every sprite has the drawing area's pixel format (8 bits per channel)
// and black as its colour key.

bool StartSprites();

// Loads a BMP file; 0 when the file is missing, unreadable, not a BMP, or claims more pixels
// than it holds or than memory allows.
Sprite LoadSpriteImage(const std::string& path);

// A new sprite, black all over; 0 on failure (also for a size below 1 x 1).
Sprite CreateSprite(int width, int height);

bool SpriteExists(Sprite sprite);
int GetSpriteWidth(Sprite sprite);
int GetSpriteHeight(Sprite sprite);

// One sprite at a time is open for pixel access. Reads outside it (or with none open) answer
// kInvalidColour; writes outside do nothing.
void BeginPixelAccess(Sprite sprite);
void EndPixelAccess();
// ReadPixel and WritePixel follow: a bounds test and one memory access each, inline, on the open
// sprite's memory.
struct OpenPixels {
    std::uint32_t* pixels = nullptr;  // row 0; nullptr while no sprite is open
    int width = 0;
    int height = 0;
    std::ptrdiff_t pixelsPerRow = 0;
};
inline OpenPixels openPixels;  // set by BeginPixelAccess and EndPixelAccess only

inline bool insideOpenPixels(int x, int y)
{
    // Unsigned compares: negative coordinates fail too; a closed sprite has width 0.
    return static_cast<unsigned>(x) < static_cast<unsigned>(openPixels.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(openPixels.height);
}

inline Colour ReadPixel(int x, int y)
{
    if (!insideOpenPixels(x, y)) return kInvalidColour;
    return colourFromPixel(openPixels.pixels[y * openPixels.pixelsPerRow + x]);
}

// ReadPixel(x, y) for x from 0 to count - 1, into to[0] to to[count - 1], a row at a time.
inline void ReadPixelRow(int y, int count, Colour* to)
{
    int inside = 0;
    if (static_cast<unsigned>(y) < static_cast<unsigned>(openPixels.height)) {
        inside = std::min(count, openPixels.width);
        const std::uint32_t* row = openPixels.pixels + y * openPixels.pixelsPerRow;
        for (int x = 0; x < inside; ++x) to[x] = colourFromPixel(row[x]);
    }
    std::fill(to + inside, to + count, kInvalidColour);
}

inline void WritePixel(int x, int y, Colour colour)
{
    if (insideOpenPixels(x, y)) openPixels.pixels[y * openPixels.pixelsPerRow + x] = pixelFromColour(colour);
}

// A copy of the sprite's pixels; empty for a handle that names no sprite.
Picture SpritePicture(Sprite sprite);

// Writes a 24-bit BMP (see bmp_write.h); false when any step of the write fails.
bool SaveSpriteBmp(Sprite sprite, const std::string& path);

// Frees every sprite; handles given out before name nothing afterwards.
void ReleaseSprites();
