#include "synth/rotation.h"

#include <new>
#include <vector>

#include "app/ending.h"
#include "platform/sprites.h"

Sprite rotateSprite90(Sprite spriteID)
{
    if (!SpriteExists(spriteID)) failWith("error in rotateSprite90():\r\nvalid spriteID expected!");
    const int S = GetSpriteWidth(spriteID);
    // The source row by row. Rows are a little longer than S: with S a power of two, column reads
    // would otherwise all fall on the same few cache sets.
    const std::size_t stride = static_cast<std::size_t>(S) + 16;
    std::vector<Colour> copy;
    try {
        copy.resize(stride * S);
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
    // Source (x, y) goes to (S - 1 - y, x). Each pixel has its own place, so the writes can go in
    // the new sprite's memory order, reading the copy column by column.
    BeginPixelAccess(result);
    for (int row = 0; row < S; ++row)
        for (int column = 0; column < S; ++column)
            WritePixel(column, row, copy[(S - 1 - column) * stride + row]);
    EndPixelAccess();
    return result;
}
