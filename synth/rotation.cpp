#include "synth/rotation.h"

#include <new>
#include <vector>

#include "app/ending.h"
#include "platform/sprites.h"

Sprite rotateSprite90(Sprite spriteID)
{
    if (!SpriteExists(spriteID)) failWith("error in rotateSprite90():\r\nvalid spriteID expected!");
    const int S = GetSpriteWidth(spriteID);
    std::vector<Colour> copy;  // [x][y]
    try {
        copy.resize(static_cast<std::size_t>(S) * S);
    } catch (const std::bad_alloc&) {
        failWith("error in rotateSprite90():\r\nCreateSprite() failed!");
    }
    const Sprite result = CreateSprite(S, S);
    if (!result) failWith("error in rotateSprite90():\r\nCreateSprite() failed!");
    // A source that is not square reads as invalid colour past its edge; writes stay inside.
    BeginPixelAccess(spriteID);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) copy[static_cast<std::size_t>(x) * S + y] = ReadPixel(x, y);
    EndPixelAccess();
    BeginPixelAccess(result);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) WritePixel(S - 1 - y, x, copy[static_cast<std::size_t>(x) * S + y]);
    EndPixelAccess();
    return result;
}
