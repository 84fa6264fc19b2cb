#include "synth/compositor.h"

#include <algorithm>

Result<Sprite> getRes(const JobSpec& job, const Sources& sources, int layer, int w, int h, int mirrorX,
                      int mirrorY, Colour firstKey, Colour secondKey, int shiftFlag)
{
    return composeTile(job, sources.gridA, sources.gridB, sources.maskStack, layer, w, h, mirrorX, mirrorY,
                       firstKey, secondKey, shiftFlag);
}

Result<Sprite> composeTile(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks,
                           int layer, int w, int h, int mirrorX, int mirrorY, Colour firstKey, Colour secondKey,
                           int shiftFlag)
{
    std::optional<Sprite> made = CreateSprite(w + 1, h + 1);
    if (!made) return Failure{kGetResFailed};
    Sprite& sprite = *made;
    // Row by row on the sprite's memory: every pixel of the new sprite is written once, black
    // (0) where the mask shows neither key, as it already is.
    const std::size_t width = static_cast<std::size_t>(w) + 1;
    for (int y = 0; y <= h; ++y) {
        const Colour* mask = masks.row(layer, y);
        const Colour* fromA = a.row(y);
        const Colour* fromB = b.row(y);
        std::uint32_t* row = sprite.row(mirrorY ? h - y : y);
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
    // The cyclic shift up by one row: row 0 goes to the bottom.
    if (shiftFlag != 0 && job.rowShift != 0) std::rotate(sprite.pixels.begin(), sprite.pixels.begin() + width, sprite.pixels.end());
    return std::move(sprite);
}
