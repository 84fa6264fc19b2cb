#include "synth/mask_islands.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Turns the pixels of `kind` that are not joined, side by side, to a boundary pixel of that kind
// into `other`. A pixel is on the boundary when it lies on the tile's edge or beside an outside
// pixel. The fill goes a run of a row at a time: from a seed it takes the whole run of the kind
// not reached yet, then one seed for each such run in the rows above and below it, so that
// nearly all of a patch is marked by row scans rather than pixel by pixel.
void flipUnreached(std::vector<MaskPixel>& mask, int W, int H, MaskPixel kind, MaskPixel other)
{
    const std::size_t w = static_cast<std::size_t>(W), h = static_cast<std::size_t>(H), n = w * h;
    if (n == 0) return;
    MaskPixel* const m = mask.data();
    std::vector<std::uint8_t> reachedPixels(n, 0);
    std::uint8_t* const reached = reachedPixels.data();
    std::vector<std::size_t> seeds;
    for (std::size_t y = 0; y < h; ++y) {
        const bool edgeRow = y == 0 || y + 1 == h;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            if (m[i] != kind) continue;
            if (edgeRow || x == 0 || x + 1 == w || m[i - 1] == MaskPixel::outside || m[i + 1] == MaskPixel::outside ||
                m[i - w] == MaskPixel::outside || m[i + w] == MaskPixel::outside)
                seeds.push_back(i);
        }
    }
    const auto open = [&](std::size_t i) { return m[i] == kind && !reached[i]; };
    while (!seeds.empty()) {
        const std::size_t i = seeds.back();
        seeds.pop_back();
        if (reached[i]) continue;
        const std::size_t y = i / w, row = y * w;
        std::size_t left = i - row, right = left;
        while (left > 0 && open(row + left - 1)) --left;
        while (right + 1 < w && open(row + right + 1)) ++right;
        std::memset(reached + row + left, 1, right - left + 1);
        for (const std::size_t beside : {y - 1, y + 1}) {
            if (beside >= h) continue;  // y - 1 of the first row wraps past h
            bool inRun = false;
            for (std::size_t x = left; x <= right; ++x) {
                const bool here = open(beside * w + x);
                if (here && !inRun) seeds.push_back(beside * w + x);
                inRun = here;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (m[i] == kind && !reached[i]) m[i] = other;
}

}  // namespace

void removeMaskIslands(std::vector<MaskPixel>& mask, int W, int H)
{
    // Tile B's specks first; a speck of tile A inside tile B's patch then lies in one piece of B.
    flipUnreached(mask, W, H, MaskPixel::tileB, MaskPixel::tileA);
    flipUnreached(mask, W, H, MaskPixel::tileA, MaskPixel::tileB);
}
