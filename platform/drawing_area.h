#pragma once
#include "platform/types.h"

// The back buffer that everything is drawn into; the desktop backend presents it.

// Opens a width x height back buffer, black. x, y, autoStretch and the margins are the
// placement inside the window: here always (0, 0), stretched over the whole client area.
bool OpenDrawingArea(WindowHandle window, int x, int y, int width, int height, bool autoStretch,
                     int rightMargin, int bottomMargin);
void CloseDrawingArea();
bool DrawingAreaIsOpen();

void ClearDrawingArea(Colour colour);

// Copy the whole sprite with its top-left corner at (x, y), clipped at the edges; a handle that
// names no sprite draws nothing. The keyed blit leaves out the sprite's black pixels.
void BlitSprite(Sprite sprite, int x, int y);
void BlitSpriteKeyed(Sprite sprite, int x, int y);

// A copy of the back buffer.
Picture CaptureDrawingArea();
