#include "synth/rotation.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/ending.h"
#include "platform/sprites.h"

Sprite rotateSprite90(Sprite spriteID)
{
    if (!SpriteExists(spriteID)) failWith("error in rotateSprite90():\r\nvalid spriteID expected!");
    const int S = GetSpriteWidth(spriteID);
    // The source row by row. Rows are a little longer than S: with S a power of two, column reads
    // would otherwise all fall on the same few cache sets.
    const std::size_t stride = static_cast<std::size_t>(S) + 16;
    std::unique_ptr<Colour[]> copy;  // every entry is written before it is read
    try {
        copy = std::make_unique_for_overwrite<Colour[]>(stride * S);
    } catch (const std::bad_alloc&) {
        failWith("error in rotateSprite90():\r\nCreateSprite() failed!");
    }
    const Sprite result = CreateSprite(S, S);
    if (!result) failWith("error in rotateSprite90():\r\nCreateSprite() failed!");
    // A source that is not square reads as invalid colour past its edge; writes stay inside.
    BeginPixelAccess(spriteID);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) copy[y * stride + x] = ReadPixel(x, y);
    EndPixelAccess();
    // Source (x, y) goes to (S - 1 - y, x). Each pixel has its own place, so the order is free:
    // eight rows of the new sprite at a time, each filled left to right, read eight at a time
    // from one cache line of the copy.
    constexpr int kRows = 8;
    BeginPixelAccess(result);
    for (int top = 0; top < S; top += kRows) {
        const int rows = std::min(kRows, S - top);
        for (int column = 0; column < S; ++column) {
            const Colour* from = &copy[(S - 1 - column) * stride + top];
            for (int k = 0; k < rows; ++k) WritePixel(column, top + k, from[k]);
        }
    }
    EndPixelAccess();
    return result;
}
