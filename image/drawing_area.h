#pragma once
#include <optional>

#include "image/sprites.h"
#include "image/colour.h"

// The back buffer that everything is drawn into; the desktop backend presents it.
struct DrawingArea {
    Sprite backBuffer;
    // Where the back buffer's top-left pixel lies in the coordinates blits are given in: a
    // picture that reaches left of or above x, y = 0 is drawn into an area with a negative origin.
    int originX = 0, originY = 0;
};

// A width x height back buffer, black; nothing without memory. The desktop backend shows it
// from the client area's top-left corner.
std::optional<DrawingArea> OpenDrawingArea(int width, int height);

void ClearDrawingArea(DrawingArea& area, Colour colour);

// Copy the whole sprite with its top-left corner at (x, y) (less the area's origin), clipped at
// the edges. The keyed blit
// leaves out the sprite's black pixels.
void BlitSprite(DrawingArea& area, const Sprite& sprite, int x, int y);
void BlitSpriteKeyed(DrawingArea& area, const Sprite& sprite, int x, int y);

// A copy of the back buffer.
Picture CaptureDrawingArea(const DrawingArea& area);
