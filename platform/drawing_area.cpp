#include "platform/drawing_area.h"

#include "platform/surfaces.h"

namespace {

struct DrawingArea {
    SDL_Surface* backBuffer = nullptr;
};

DrawingArea& area()
{
    static DrawingArea state;
    return state;
}

void blit(Sprite sprite, int x, int y, bool keyed)
{
    SDL_Surface* source = spriteSurface(sprite);
    SDL_Surface* target = area().backBuffer;
    if (!source || !target) return;
    // Every sprite keeps black as its key; the opaque copy turns it off for this one blit.
    if (!keyed) SDL_SetColorKey(source, SDL_FALSE, 0);
    SDL_Rect place{x, y, 0, 0};
    SDL_BlitSurface(source, nullptr, target, &place);
    if (!keyed) SDL_SetColorKey(source, SDL_TRUE, 0);
}

}  // namespace

SDL_Surface* drawingAreaSurface()
{
    return area().backBuffer;
}

bool OpenDrawingArea(WindowHandle, int, int, int width, int height, bool, int, int)
{
    CloseDrawingArea();
    area().backBuffer = createBlankSurface(width, height);
    return area().backBuffer != nullptr;
}

void CloseDrawingArea()
{
    SDL_FreeSurface(area().backBuffer);
    area().backBuffer = nullptr;
}

bool DrawingAreaIsOpen()
{
    return area().backBuffer != nullptr;
}

void ClearDrawingArea(Colour colour)
{
    if (area().backBuffer) SDL_FillRect(area().backBuffer, nullptr, pixelFromColour(colour));
}

void BlitSprite(Sprite sprite, int x, int y)
{
    blit(sprite, x, y, false);
}

void BlitSpriteKeyed(Sprite sprite, int x, int y)
{
    blit(sprite, x, y, true);
}

Picture CaptureDrawingArea()
{
    return pictureFromSurface(area().backBuffer);
}
