#pragma once
// Inside platform/ only: the SDL surfaces behind sprites and the back buffer.
#include <SDL.h>

#include "platform/types.h"

// Every surface is SDL_PIXELFORMAT_RGB888 (XRGB8888, pixel 0x00RRGGBB) with the top byte zero.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_RGB888;

constexpr Uint32 pixelFromColour(Colour c)
{
    return (c & 0x0000FF) << 16 | (c & 0x00FF00) | (c & 0xFF0000) >> 16;
}
constexpr Colour colourFromPixel(Uint32 p)
{
    return (p & 0x0000FF) << 16 | (p & 0x00FF00) | (p & 0xFF0000) >> 16;
}

SDL_Surface* spriteSurface(Sprite sprite);  // nullptr for a handle that names no sprite
SDL_Surface* drawingAreaSurface();          // nullptr while no drawing area is open

// A blank surface in our format, black, no colour key; nullptr on failure.
SDL_Surface* createBlankSurface(int width, int height);

Picture pictureFromSurface(SDL_Surface* surface);
