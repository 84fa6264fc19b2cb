#pragma once
// Inside platform/ only: the SDL surfaces behind sprites and the back buffer.
#include <SDL.h>

#include "platform/pixel_format.h"
#include "platform/types.h"

// Every surface is SDL_PIXELFORMAT_RGB888 (XRGB8888, pixel 0x00RRGGBB) with the top byte zero.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_RGB888;

SDL_Surface* spriteSurface(Sprite sprite);  // nullptr for a handle that names no sprite
SDL_Surface* drawingAreaSurface();          // nullptr while no drawing area is open

// A blank surface in our format, black, no colour key; nullptr on failure.
SDL_Surface* createBlankSurface(int width, int height);

Picture pictureFromSurface(SDL_Surface* surface);
