#include "synth/compositor.h"

#include <algorithm>

Result<Sprite> getRes(const JobSpec& job, const Sources& sources, int layer, int w, int h, int mirrorX,
                      int mirrorY, Colour firstKey, Colour secondKey, int shiftFlag)
{
    return composeTile(job, sources.gridA, sources.gridB, sources.maskStack, layer, w, h, mirrorX, mirrorY,
                       firstKey, secondKey, shiftFlag);
}

void composeSpan(const ColourGrid& a, const ColourGrid& b, const MaskStack& masks, const TileComposition& c, int y,
                 int left, int count, std::uint32_t* to, const TileCoverage* coverage)
{
    const Colour* mask = masks.row(c.layer, y) + left;
    const Colour* fromA = a.row(y) + left;
    const Colour* fromB = b.row(y) + left;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t cells = a.cells.size();
    if (coverage && coverage->thereA.size() == cells && coverage->thereB.size() == cells) {
        const std::uint8_t* thereA = coverage->thereA.data() + static_cast<std::size_t>(y) * a.width + left;
        const std::uint8_t* thereB = coverage->thereB.data() + static_cast<std::size_t>(y) * a.width + left;
        for (std::size_t x = 0; x < n; ++x) {
            const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
            const std::uint32_t isA = m == c.firstKey, isB = !isA & (m == c.secondKey);
            const std::uint32_t there = (isA & thereA[x]) | (isB & thereB[x]);
            to[x] = pixelFromColour(isA ? colourA : isB ? colourB : 0u) | there * 0xFF000000u;
        }
        return;
    }
    // Without coverage, or without maps of the grids' size (nothing is there): alpha 0.
    // Both colours read every time: a choice without branches, which the compiler vectorises.
    for (std::size_t x = 0; x < n; ++x) {
        const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
        to[x] = pixelFromColour(m == c.firstKey ? colourA : m == c.secondKey ? colourB : 0u);
    }
}

void composeRows(const JobSpec& job, const ColourGrid& a, const ColourGrid& b, const MaskStack& masks, int w, int h,
                 const TileComposition& c, int first, int count, std::uint32_t* to, const TileCoverage* coverage)
{
    const std::size_t width = static_cast<std::size_t>(w) + 1;
    const bool shifted = c.shiftFlag != 0 && job.rowShift != 0;
    for (int r = first; r < first + count; ++r, to += width) {
        // The cyclic shift up by one row puts row 0 at the bottom; then the vertical mirror.
        const int unshifted = shifted ? (r + 1) % (h + 1) : r;
        composeSpan(a, b, masks, c, c.mirrorY ? h - unshifted : unshifted, 0, w + 1, to, coverage);
        if (c.mirrorX) std::reverse(to, to + width);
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
