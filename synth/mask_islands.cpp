#include "synth/mask_islands.h"

#include <cstddef>

namespace {

// Marks the pixels of `kind` that are joined, side by side, to a boundary pixel of that kind.
std::vector<bool> reachedFromBoundary(const std::vector<MaskPixel>& mask, int W, int H, MaskPixel kind)
{
    const auto at = [W](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x); };
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && mask[at(x, y)] != MaskPixel::outside; };
    std::vector<bool> reached(mask.size(), false);
    std::vector<std::pair<int, int>> open;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (mask[at(x, y)] != kind) continue;
            const bool boundary = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (!boundary) continue;
            reached[at(x, y)] = true;
            open.emplace_back(x, y);
        }
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (!inside(nx, ny) || mask[at(nx, ny)] != kind || reached[at(nx, ny)]) continue;
            reached[at(nx, ny)] = true;
            open.emplace_back(nx, ny);
        }
    }
    return reached;
}

void flipUnreached(std::vector<MaskPixel>& mask, int W, int H, MaskPixel kind, MaskPixel other)
{
    const std::vector<bool> reached = reachedFromBoundary(mask, W, H, kind);
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] == kind && !reached[i]) mask[i] = other;
}

}  // namespace

void removeMaskIslands(std::vector<MaskPixel>& mask, int W, int H)
{
    // Tile B's specks first; a speck of tile A inside tile B's patch then lies in one piece of B.
    flipUnreached(mask, W, H, MaskPixel::tileB, MaskPixel::tileA);
    flipUnreached(mask, W, H, MaskPixel::tileA, MaskPixel::tileB);
}
