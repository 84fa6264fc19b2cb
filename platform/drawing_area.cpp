#include "platform/drawing_area.h"

#include "platform/surfaces.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

struct DrawingArea {
    SDL_Surface* backBuffer = nullptr;
};

DrawingArea& area()
{
    static DrawingArea state;
    return state;
}

// The part of a w x h picture placed at (x, y) that falls inside the target.
struct Span {
    int sourceX, sourceY, targetX, targetY, width, height;
};

Span clipTo(const SDL_Surface* target, int x, int y, int w, int h)
{
    Span span{0, 0, x, y, w, h};
    if (x < 0) span = {-x, span.sourceY, 0, span.targetY, w + x, span.height};
    if (y < 0) span = {span.sourceX, -y, span.targetX, 0, span.width, h + y};
    span.width = std::min(span.width, target->w - span.targetX);
    span.height = std::min(span.height, target->h - span.targetY);
    return span;
}

Uint32* row(SDL_Surface* surface, int x, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + std::ptrdiff_t{y} * surface->pitch) + x;
}

// One row of a keyed copy: black source pixels leave the target as it was. Both pixels are read
// and one is picked without a branch, so the compiler can turn the loop into vector selects.
void keyedRow(const Uint32* from, Uint32* to, int count)
{
    constexpr Uint32 kColourBits = 0x00FFFFFF;
    for (int i = 0; i < count; ++i) {
        const Uint32 source = from[i];
        const Uint32 below = to[i];
        to[i] = (source & kColourBits) != 0 ? source : below;
    }
}

// Every surface is in one 32-bit format, so a blit is a row-by-row copy of the visible part.
void blit(Sprite sprite, int x, int y, bool keyed)
{
    SDL_Surface* source = spriteSurface(sprite);
    SDL_Surface* target = area().backBuffer;
    if (!source || !target) return;
    const Span span = clipTo(target, x, y, source->w, source->h);
    if (span.width <= 0 || span.height <= 0) return;
    for (int line = 0; line < span.height; ++line) {
        const Uint32* from = row(source, span.sourceX, span.sourceY + line);
        Uint32* to = row(target, span.targetX, span.targetY + line);
        if (keyed)
            keyedRow(from, to, span.width);
        else
            std::memcpy(to, from, std::size_t(span.width) * sizeof(Uint32));
    }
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
    // A plain fill through the cache: the frame is drawn over it and presented right after.
    SDL_Surface* target = area().backBuffer;
    if (!target) return;
    for (int line = 0; line < target->h; ++line) std::fill_n(row(target, 0, line), target->w, pixelFromColour(colour));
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
