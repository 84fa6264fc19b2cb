#include "synth/mask_joins.h"

#include <algorithm>
#include <array>
#include <optional>

#include "synth/seam_check.h"

namespace {

// The diamond's points, in the order its sides name their corners.
enum Point { top, right, bottom, left };

// A diamond's four sides as the seam check reads them (edgePixels): north from the top point to
// the right one, east from the right point to the bottom one, south from the left point to the
// bottom one, west from the top point to the left one; each pixel as its index in the tile.
struct Side {
    Point first, second;
    std::vector<std::uint32_t> pixels;
};

std::array<Side, 4> sidesOf(const Footprint& f)
{
    std::array<Side, 4> sides{{{top, right, {}}, {right, bottom, {}}, {left, bottom, {}}, {top, left, {}}}};
    const std::array<std::vector<EdgePoint>, 4> edges = edgePixels(f, true);
    for (std::size_t s = 0; s < 4; ++s)
        for (const EdgePoint p : edges[s])
            sides[s].pixels.push_back(static_cast<std::uint32_t>(static_cast<std::size_t>(p.y) * static_cast<std::size_t>(f.W) +
                                                                 static_cast<std::size_t>(p.x)));
    return sides;
}

// A mask layer as one tile shows it: mirrored or not, and which of the diamond's points are
// tile B's there.
struct Placement {
    int layer;
    bool mirrorX, mirrorY;
    std::array<bool, 4> tileB;  // by Point
};

// The tiles that show each layer unexchanged; the exchanged ones need the same, as every side
// between two corners of one kind is all that tile and every other side changes at its middle.
constexpr std::array<Placement, 8> kPlacements = {{
    {0, false, false, {true, false, false, true}},  // 00: mask 0, tile B at the top and left points
    {0, true, false, {true, true, false, false}},   // 01: mirrored left to right
    {0, false, true, {false, false, true, true}},   // 02: mirrored top to bottom
    {0, true, true, {false, true, true, false}},    // 03: both
    {1, false, false, {false, false, false, true}}, // 04: mask 1, tile B at the left point
    {1, true, false, {false, true, false, false}},  // 05: mirrored left to right
    {2, false, false, {true, false, false, false}}, // 06: mask 2, tile B at the top point
    {2, false, true, {false, false, true, false}},  // 07: mirrored top to bottom
}};

}  // namespace

std::vector<MaskNeed> diamondJoinNeeds(const Footprint& f, int layer)
{
    const std::array<Side, 4> sides = sidesOf(f);
    const int W = f.W, H = f.H;
    const int mirrorX = f.left + f.right, mirrorY = f.top + f.bottom;
    std::optional<std::vector<std::uint32_t>> nearest;  // only where a mirror leaves the footprint
    std::vector<MaskNeed> needs;
    for (const Placement& place : kPlacements) {
        if (place.layer != layer) continue;
        for (const Side& side : sides) {
            const std::size_t n = side.pixels.size();
            const bool firstB = place.tileB[side.first], secondB = place.tileB[side.second];
            for (std::size_t k = 0; k < n; ++k) {
                // A mixed side changes at its middle; an odd side's middle pixel is left free.
                if (firstB != secondB && 2 * k + 1 == n) continue;
                const bool tileB = firstB == secondB ? firstB : 2 * k + 1 < n ? firstB : secondB;
                // The mask pixel the placed tile shows there, as the placed masks read it.
                int x = static_cast<int>(side.pixels[k] % static_cast<std::uint32_t>(W));
                int y = static_cast<int>(side.pixels[k] / static_cast<std::uint32_t>(W));
                if (place.mirrorX) x = mirrorX - x;
                if (place.mirrorY) y = mirrorY - y;
                std::uint32_t at = 0;
                if (f.covers(x, y)) {
                    at = static_cast<std::uint32_t>(y * W + x);
                } else {
                    if (!nearest) nearest = nearestCovered(f);
                    at = (*nearest)[static_cast<std::size_t>(std::clamp(y, 0, H - 1)) * static_cast<std::size_t>(W) +
                                    static_cast<std::size_t>(std::clamp(x, 0, W - 1))];
                }
                needs.push_back({at, tileB ? MaskPixel::tileB : MaskPixel::tileA});
            }
        }
    }
    // One need per pixel; a pixel needed as both tiles is left as the border puts it.
    std::sort(needs.begin(), needs.end(), [](const MaskNeed& a, const MaskNeed& b) { return a.at != b.at ? a.at < b.at : a.tile < b.tile; });
    std::vector<MaskNeed> kept;
    for (std::size_t i = 0; i < needs.size();) {
        std::size_t j = i;
        while (j < needs.size() && needs[j].at == needs[i].at) ++j;
        if (needs[i].tile == needs[j - 1].tile) kept.push_back(needs[i]);
        i = j;
    }
    return kept;
}

void applyJoinNeeds(std::vector<MaskPixel>& mask, const std::vector<MaskNeed>& needs)
{
    for (const MaskNeed& need : needs) mask[need.at] = need.tile;
}
