#pragma once
#include <optional>

#include "platform/sprites.h"
#include "platform/types.h"

// The back buffer that everything is drawn into; the desktop backend presents it.
struct DrawingArea {
    Sprite backBuffer;
};

// A width x height back buffer, black; nothing without memory. x, y, autoStretch and the
// margins are the placement inside the window: here always (0, 0), stretched over the whole
// client area.
std::optional<DrawingArea> OpenDrawingArea(WindowHandle window, int x, int y, int width, int height,
                                           bool autoStretch, int rightMargin, int bottomMargin);

void ClearDrawingArea(DrawingArea& area, Colour colour);

// Copy the whole sprite with its top-left corner at (x, y), clipped at the edges. The keyed blit
// leaves out the sprite's black pixels.
void BlitSprite(DrawingArea& area, const Sprite& sprite, int x, int y);
void BlitSpriteKeyed(DrawingArea& area, const Sprite& sprite, int x, int y);

// A copy of the back buffer.
Picture CaptureDrawingArea(const DrawingArea& area);
