/*
 * Reduces a tile's coverage map to one run per row, then takes the bounding box and a diamond's
 * four points from those runs. The runs must be final before the points are worked out, as these
 * read them back. nearestCovered searches from the same runs, so a hole inside a run counts as
 * covered there too.
 */
#include "synth/footprint.h"

#include <algorithm>

#include "synth/starter_masks.h"

Footprint footprintOf(const ThereMap& there, int W, int H)
{
    Footprint f;
    f.W = W;
    f.H = H;
    f.first.assign(static_cast<std::size_t>(std::max(H, 0)), W);
    f.last.assign(static_cast<std::size_t>(std::max(H, 0)), -1);
    // A map whose size is not W x H is never read: the loop is skipped and the tile counts as
    // covering nothing.
    const bool sized = there.size() == static_cast<std::size_t>(W) * static_cast<std::size_t>(std::max(H, 0));
    f.left = W, f.top = H;
    for (int y = 0; sized && y < H; ++y) {
        const std::uint8_t* row = there.data() + static_cast<std::size_t>(y) * W;
        int& first = f.first[static_cast<std::size_t>(y)];
        int& last = f.last[static_cast<std::size_t>(y)];
        for (int x = 0; x < W; ++x)
            if (row[x]) first = std::min(first, x), last = x;
        if (first > last) continue;
        f.left = std::min(f.left, first), f.right = std::max(f.right, last);
        f.top = std::min(f.top, y), f.bottom = y;
    }
    // The box still has its starting left of W and right of -1 when no row had a covered pixel.
    if (f.right < f.left) {
        // Nothing covered: the whole rectangle, as a square tile covers it.
        std::fill(f.first.begin(), f.first.end(), 0);
        std::fill(f.last.begin(), f.last.end(), W - 1);
        f.left = 0, f.top = 0, f.right = W - 1, f.bottom = H - 1;
        f.coversNothing = true;
    }
    // first + last is twice the run's middle, so no half is lost: a run from 3 to 4 gives 7, the
    // point 3.5.
    const auto run = [&f](int y) { return f.first[static_cast<std::size_t>(y)] + f.last[static_cast<std::size_t>(y)]; };
    f.topPoint = {run(f.top), 2 * f.top};
    f.bottomPoint = {run(f.bottom), 2 * f.bottom};
    // A column's covered run: the rows whose run reaches that column.
    const auto column = [&f](int x) {
        int from = f.H, to = -1;
        for (int y = f.top; y <= f.bottom; ++y)
            if (f.covers(x, y)) from = std::min(from, y), to = y;
        return from + to;
    };
    f.leftPoint = {2 * f.left, column(f.left)};
    f.rightPoint = {2 * f.right, column(f.right)};
    return f;
}

std::vector<std::uint32_t> nearestCovered(const Footprint& f)
{
    const std::size_t W = static_cast<std::size_t>(f.W), H = static_cast<std::size_t>(f.H);
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    std::vector<std::uint32_t> nearest(W * H, kUnset);
    // A search outward from every covered pixel at once, a step at a time.
    std::vector<std::uint32_t> frontier;
    for (std::size_t y = 0; y < H; ++y)
        for (std::size_t x = 0; x < W; ++x)
            if (f.covers(static_cast<int>(x), static_cast<int>(y))) {
                nearest[y * W + x] = static_cast<std::uint32_t>(y * W + x);
                frontier.push_back(static_cast<std::uint32_t>(y * W + x));
            }
    std::vector<std::uint32_t> next;
    while (!frontier.empty()) {
        next.clear();
        for (const std::uint32_t at : frontier) {
            const std::size_t x = at % W, y = at / W;
            const auto reach = [&](std::size_t to) {
                if (nearest[to] != kUnset) return;
                // Hands on the source's index, not that of the pixel stepped from, which may
                // itself be uncovered.
                nearest[to] = nearest[at];
                next.push_back(static_cast<std::uint32_t>(to));
            };
            // Frontier order settles ties: in a tile one pixel wide with rows 0 and 2 covered, row
            // 1 gets index 0, because row 0 is expanded first and row 2 then finds it set.
            if (y > 0) reach(at - W);
            if (x > 0) reach(at - 1);
            if (x + 1 < W) reach(at + 1);
            if (y + 1 < H) reach(at + W);
        }
        frontier.swap(next);
    }
    return nearest;
}

Footprint tileShape(const ThereMap& thereA, int W, int H, bool isometric, bool lastRowEmpty)
{
    return maskFootprint(footprintOf(thereA, W, H), isometric, lastRowEmpty ? DiamondRows::lastEmpty : DiamondRows::whole);
}
