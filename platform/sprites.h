#pragma once
#include <string>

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
Colour ReadPixel(int x, int y);
void WritePixel(int x, int y, Colour colour);

// A copy of the sprite's pixels; empty for a handle that names no sprite.
Picture SpritePicture(Sprite sprite);

// Writes a 24-bit BMP (see bmp_write.h); false when any step of the write fails.
bool SaveSpriteBmp(Sprite sprite, const std::string& path);

// Frees every sprite; handles given out before name nothing afterwards.
void ReleaseSprites();
