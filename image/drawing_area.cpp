#include "image/drawing_area.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The part of a w x h picture placed at (x, y) that falls inside the target.
struct Span {
    int sourceX, sourceY, targetX, targetY, width, height;
};

Span clipTo(const Sprite& target, int x, int y, int w, int h)
{
    Span span{0, 0, x, y, w, h};
    if (x < 0) span = {-x, span.sourceY, 0, span.targetY, w + x, span.height};
    if (y < 0) span = {span.sourceX, -y, span.targetX, 0, span.width, h + y};
    span.width = std::min(span.width, target.width - span.targetX);
    span.height = std::min(span.height, target.height - span.targetY);
    return span;
}

// One row of a keyed copy: black source pixels leave the target as it was. Both pixels are read
// and one is picked without a branch, so the compiler can turn the loop into vector selects.
void keyedRow(const std::uint32_t* from, std::uint32_t* to, int count)
{
    constexpr std::uint32_t kColourBits = 0x00FFFFFF;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t source = from[i];
        const std::uint32_t below = to[i];
        to[i] = (source & kColourBits) != 0 ? source : below;
    }
}

// Every sprite is in one 32-bit format, so a blit is a row-by-row copy of the visible part.
void blit(Sprite& target, const Sprite& source, int x, int y, bool keyed)
{
    const Span span = clipTo(target, x, y, source.width, source.height);
    if (span.width <= 0 || span.height <= 0) return;
    for (int line = 0; line < span.height; ++line) {
        const std::uint32_t* from = source.row(span.sourceY + line) + span.sourceX;
        std::uint32_t* to = target.row(span.targetY + line) + span.targetX;
        if (keyed)
            keyedRow(from, to, span.width);
        else
            std::memcpy(to, from, std::size_t(span.width) * sizeof(std::uint32_t));
    }
}

}  // namespace

std::optional<DrawingArea> OpenDrawingArea(int width, int height)
{
    std::optional<Sprite> backBuffer = CreateSprite(width, height);
    if (!backBuffer) return std::nullopt;
    return DrawingArea{std::move(*backBuffer)};
}

void ClearDrawingArea(DrawingArea& area, Colour colour)
{
    // A plain fill through the cache: the frame is drawn over it and presented right after.
    std::fill(area.backBuffer.pixels.begin(), area.backBuffer.pixels.end(), pixelFromColour(colour));
}

void BlitSprite(DrawingArea& area, const Sprite& sprite, int x, int y)
{
    blit(area.backBuffer, sprite, x - area.originX, y - area.originY, false);
}

void BlitSpriteKeyed(DrawingArea& area, const Sprite& sprite, int x, int y)
{
    blit(area.backBuffer, sprite, x - area.originX, y - area.originY, true);
}

Picture CaptureDrawingArea(const DrawingArea& area)
{
    return SpritePicture(area.backBuffer);
}
