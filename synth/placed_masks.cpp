#include "synth/placed_masks.h"

#include <algorithm>
#include <array>
#include <new>
#include <tuple>
#include <utility>

#include "platform/work_threads.h"
#include "synth/starter_masks.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

namespace {

// The point of the mask layer that pixel (x, y) of a tile placed as `place` shows: the mirror
// about the shape's middle undone (x to cx2 - x), or the turn about the tile's centre (one
// quarter clockwise takes (x, y) to (S - 1 - y, x)) undone; the middles the masks are made about.
void sourcePoint(const TilePlacement& place, const MaskFrame& frame, int& x, int& y)
{
    const int S = static_cast<int>(frame.w);
    switch (place.quarterTurns) {
    case 1: std::tie(x, y) = std::pair{y, S - 1 - x}; return;
    case 2: std::tie(x, y) = std::pair{S - 1 - x, S - 1 - y}; return;
    case 3: std::tie(x, y) = std::pair{S - 1 - y, x}; return;
    default: break;
    }
    if (place.mirrorX) x = static_cast<int>(frame.cx2) - x;
    if (place.mirrorY) y = static_cast<int>(frame.cy2) - y;
}

bool samePlace(const TilePlacement& a, const TilePlacement& b)
{
    return a.layer == b.layer && a.mirrorX == b.mirrorX && a.mirrorY == b.mirrorY && a.quarterTurns == b.quarterTurns;
}

// The first tile of each placed mask, in tile order.
std::vector<std::size_t> firstTiles(const JobSpec& job)
{
    std::vector<std::size_t> firsts;
    for (std::size_t tile = 0; tile < 12; ++tile) {
        const TilePlacement place = tilePlacement(job, tile);
        if (std::none_of(firsts.begin(), firsts.end(), [&](std::size_t t) { return samePlace(tilePlacement(job, t), place); }))
            firsts.push_back(tile);
    }
    return firsts;
}

}  // namespace

int placedMaskIndex(const JobSpec& job, std::size_t tile)
{
    // Worked out once for each shape (the placements depend on nothing else): every band of
    // every cell a set makes asks.
    static const std::array<std::array<int, 12>, 2> indices = [] {
        std::array<std::array<int, 12>, 2> made{};
        for (const int isometric : {0, 1}) {
            JobSpec shaped;
            shaped.isometric = isometric;
            const std::vector<std::size_t> firsts = firstTiles(shaped);
            for (std::size_t t = 0; t < 12; ++t) {
                const TilePlacement place = tilePlacement(shaped, t);
                for (std::size_t n = 0; n < firsts.size(); ++n)
                    if (samePlace(tilePlacement(shaped, firsts[n]), place)) {
                        made[static_cast<std::size_t>(isometric)][t] = static_cast<int>(n);
                        break;
                    }
            }
        }
        return made;
    }();
    return indices[job.isometric != 0 ? 1 : 0][tile];
}

Result<std::vector<ColourGrid>> placedMasks(const JobSpec& job, const MaskStack& masks, const Footprint& f, int threads)
{
    const int W = f.W, H = f.H;
    const std::vector<std::size_t> firsts = firstTiles(job);
    std::vector<ColourGrid> placed(firsts.size());
    std::vector<std::uint32_t> nearest;
    try {
        for (ColourGrid& grid : placed) grid.allocate(W, H);
        nearest = nearestCovered(f);
    } catch (const std::bad_alloc&) {
        return Failure{kMaskMemoryMessage};
    }
    const MaskFrame frame = maskFrame(f, job.isometric != 0);
    // Bands of rows of the twelve masks side by side.
    const int bands = std::max(1, std::min(H, 4 * std::max(threads, 1)));
    runInParallel(placed.size() * static_cast<std::size_t>(bands), threads, [&](std::size_t task) {
        const std::size_t index = task / static_cast<std::size_t>(bands);
        const int band = static_cast<int>(task % static_cast<std::size_t>(bands));
        const TilePlacement place = tilePlacement(job, firsts[index]);
        const ColourGrid& layer = masks.layers[static_cast<std::size_t>(place.layer)];
        ColourGrid& to = placed[index];
        for (int y = H * band / bands; y < H * (band + 1) / bands; ++y) {
            Colour* row = &to.at(0, y);
            const int first = std::max(f.first[static_cast<std::size_t>(y)], 0);
            const int last = std::min(f.last[static_cast<std::size_t>(y)], W - 1);
            std::fill(row, row + W, Colour{0});
            for (int x = first; x <= last; ++x) {
                int sx = x, sy = y;
                sourcePoint(place, frame, sx, sy);
                if (!f.covers(sx, sy)) {
                    const std::size_t at = nearest[static_cast<std::size_t>(std::clamp(sy, 0, H - 1)) * W +
                                                   static_cast<std::size_t>(std::clamp(sx, 0, W - 1))];
                    sx = static_cast<int>(at % static_cast<std::size_t>(W));
                    sy = static_cast<int>(at / static_cast<std::size_t>(W));
                }
                row[x] = layer.at(sx, sy);
            }
        }
    });
    return placed;
}
