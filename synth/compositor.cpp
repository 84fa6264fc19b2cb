#include "synth/compositor.h"

#include <new>
#include <vector>

#include "app/ending.h"
#include "app/job_file.h"
#include "platform/sprites.h"
#include "synth/sources.h"

namespace {

[[noreturn]] void cannotCreate()
{
    failWith("error in getRes():\r\nCreateSprite() failed!");
}

// Cyclic shift of the open sprite up by one row, reading back its own pixels.
void wrapUpOneRow(int w, int h)
{
    std::vector<Colour> topRow;
    try {
        topRow.resize(static_cast<std::size_t>(w) + 1);
    } catch (const std::bad_alloc&) {
        cannotCreate();
    }
    for (int x = 0; x <= w; ++x) topRow[x] = ReadPixel(x, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x <= w; ++x) WritePixel(x, y, ReadPixel(x, y + 1));
    for (int x = 0; x <= w; ++x) WritePixel(x, h, topRow[x]);
}

}  // namespace

Sprite getRes(int layer, int w, int h, int mirrorX, int mirrorY, Colour firstKey, Colour secondKey,
              int shiftFlag)
{
    const Sources& s = sources();
    return composeTile(s.gridA, s.gridB, layer, w, h, mirrorX, mirrorY, firstKey, secondKey, shiftFlag);
}

Sprite composeTile(const ColourGrid& a, const ColourGrid& b, int layer, int w, int h, int mirrorX, int mirrorY,
                   Colour firstKey, Colour secondKey, int shiftFlag)
{
    const Sprite sprite = CreateSprite(w + 1, h + 1);
    if (!sprite) cannotCreate();
    const MaskStack& masks = sources().maskStack;
    BeginPixelAccess(sprite);
    // Row by row on the open sprite's memory: every pixel of the new sprite is written once,
    // black (0) where the mask shows neither key, as it already is.
    const std::size_t width = static_cast<std::size_t>(w) + 1;
    for (int y = 0; y <= h; ++y) {
        const Colour* mask = masks.row(layer, y);
        const Colour* fromA = a.row(y);
        const Colour* fromB = b.row(y);
        std::uint32_t* row = openPixels.pixels + (mirrorY ? h - y : y) * openPixels.pixelsPerRow;
        // Both colours read every time: a choice without branches, which the compiler vectorises.
        const auto pixel = [&](std::size_t x) {
            const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
            return pixelFromColour(m == firstKey ? colourA : m == secondKey ? colourB : 0u);
        };
        if (mirrorX)
            for (std::size_t x = 0; x < width; ++x) row[width - 1 - x] = pixel(x);
        else
            for (std::size_t x = 0; x < width; ++x) row[x] = pixel(x);
    }
    if (shiftFlag != 0 && jobSpec().rowShift != 0) wrapUpOneRow(w, h);
    EndPixelAccess();
    return sprite;
}
