#include "synth/rotation.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/ending.h"
#include "platform/sprites.h"

namespace {

[[noreturn]] void cannotCreate()
{
    failWith("error in rotateSprite90():\r\nCreateSprite() failed!");
}

// A square source: pixel memory to pixel memory, no colour conversion. Source (x, y) goes to
// (S - 1 - y, x), so new pixel (X, Y) is source (Y, S - 1 - X). In blocks of 8 x 8, so the eight
// source rows and eight new rows of a block stay in the cache together.
void turnSquare(const std::uint32_t* from, std::uint32_t* to, int S)
{
    constexpr int kBlock = 8;
    const std::ptrdiff_t n = S;
    for (int top = 0; top < S; top += kBlock) {
        const int bottom = std::min(top + kBlock, S);
        for (int left = 0; left < S; left += kBlock) {
            const int right = std::min(left + kBlock, S);
            for (int Y = top; Y < bottom; ++Y)
                for (int X = left; X < right; ++X) to[Y * n + X] = from[(n - 1 - X) * n + Y];
        }
    }
}

// Any other source: read through the pixel access, invalid colour past its edge.
void turnByPixelAccess(Sprite source, Sprite result, int S)
{
    // The source row by row. Rows are a little longer than S: with S a power of two, column reads
    // would otherwise all fall on the same few cache sets.
    const std::size_t stride = static_cast<std::size_t>(S) + 16;
    std::unique_ptr<Colour[]> copy;  // every entry is written before it is read
    try {
        copy = std::make_unique_for_overwrite<Colour[]>(stride * S);
    } catch (const std::bad_alloc&) {
        cannotCreate();
    }
    BeginPixelAccess(source);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) copy[y * stride + x] = ReadPixel(x, y);
    EndPixelAccess();
    BeginPixelAccess(result);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) WritePixel(x, y, copy[(S - 1 - x) * stride + y]);
    EndPixelAccess();
}

}  // namespace

Sprite rotateSprite90(Sprite spriteID)
{
    if (!SpriteExists(spriteID)) failWith("error in rotateSprite90():\r\nvalid spriteID expected!");
    const int S = GetSpriteWidth(spriteID);
    const Sprite result = CreateSprite(S, S);
    if (!result) cannotCreate();
    if (GetSpriteHeight(spriteID) != S) {
        turnByPixelAccess(spriteID, result, S);
        return result;
    }
    // Both sprites' memory stays where it is while no sprite is made or freed.
    BeginPixelAccess(spriteID);
    const std::uint32_t* from = openPixels.pixels;
    BeginPixelAccess(result);
    turnSquare(from, openPixels.pixels, S);
    EndPixelAccess();
    return result;
}
