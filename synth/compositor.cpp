#include "synth/compositor.h"


Result<Sprite> getRes(const JobSpec& job, const Sources& sources, int layer, int w, int h, int mirrorX,
                      int mirrorY, Colour firstKey, Colour secondKey, int shiftFlag)
{
    return composeTile(job, sources.gridA, sources.gridB, sources.maskStack, layer, w, h, mirrorX, mirrorY,
                       firstKey, secondKey, shiftFlag);
}

void composeRows(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks, int w, int h,
                 const TileComposition& c, int first, int count, std::uint32_t* to, const TileCoverage* coverage)
{
    const std::size_t width = static_cast<std::size_t>(w) + 1;
    const bool shifted = c.shiftFlag != 0 && job.rowShift != 0;
    for (int r = first; r < first + count; ++r, to += width) {
        // The cyclic shift up by one row puts row 0 at the bottom; then the vertical mirror.
        const int unshifted = shifted ? (r + 1) % (h + 1) : r;
        const int y = c.mirrorY ? h - unshifted : unshifted;
        const Colour* mask = masks.row(c.layer, y);
        const Colour* fromA = a.row(y);
        const Colour* fromB = b.row(y);
        if (coverage) {
            const std::size_t rowAt = static_cast<std::size_t>(y) * a.width;
            for (std::size_t x = 0; x < width; ++x) {
                const Colour m = mask[x];
                const auto thereIn = [&](const std::vector<bool>& there) {
                    return rowAt + x < there.size() && there[rowAt + x];
                };
                const bool there = m == c.firstKey ? thereIn(coverage->thereA) : m == c.secondKey && thereIn(coverage->thereB);
                const std::uint32_t pixel =
                    pixelFromColour(m == c.firstKey ? fromA[x] : m == c.secondKey ? fromB[x] : 0u) |
                    (there ? 0xFF000000u : 0u);
                to[c.mirrorX ? width - 1 - x : x] = pixel;
            }
            continue;
        }
        // Both colours read every time: a choice without branches, which the compiler vectorises.
        const auto pixel = [&](std::size_t x) {
            const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
            return pixelFromColour(m == c.firstKey ? colourA : m == c.secondKey ? colourB : 0u);
        };
        if (c.mirrorX)
            for (std::size_t x = 0; x < width; ++x) to[width - 1 - x] = pixel(x);
        else
            for (std::size_t x = 0; x < width; ++x) to[x] = pixel(x);
    }
}

Result<Sprite> composeTile(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks,
                           int layer, int w, int h, int mirrorX, int mirrorY, Colour firstKey, Colour secondKey,
                           int shiftFlag)
{
    std::optional<Sprite> made = CreateSprite(w + 1, h + 1);
    if (!made) return Failure{kGetResFailed};
    composeRows(job, a, b, masks, w, h, {layer, mirrorX, mirrorY, firstKey, secondKey, shiftFlag}, 0, h + 1,
                made->pixels.data());
    return std::move(*made);
}
