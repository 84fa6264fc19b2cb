#include "synth/starter_masks.h"

#include <cstdlib>

#include "synth/mask_joins.h"

Footprint ownFootprint(int W, int H, bool isometric, DiamondRows rows)
{
    ThereMap there(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), std::uint8_t{1});
    if (isometric) {
        // Pixel centres in units where the tile is 2W x 2H wide, centred between two columns.
        const std::int64_t w = W, h = H;
        const std::int64_t top = rows == DiamondRows::lastEmpty ? 2 : 1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::int64_t u = 2 * x + 1 - w, v = 2 * y + top - h;
                there[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)] =
                    std::llabs(u * h) + std::llabs(v * w) < w * h;
            }
    }
    return footprintOf(there, W, H);
}

Footprint maskFootprint(const Footprint& tileA, bool isometric, DiamondRows rows)
{
    if (!isometric) return tileA;
    // A row covered at all but not across the whole tile: a shape of its own.
    for (int y = 0; y < tileA.H; ++y) {
        const int first = tileA.first[static_cast<std::size_t>(y)], last = tileA.last[static_cast<std::size_t>(y)];
        if (first <= last && (first != 0 || last != tileA.W - 1)) return tileA;
    }
    return ownFootprint(tileA.W, tileA.H, true, rows);
}

MaskFrame maskFrame(const Footprint& shape, bool isometric)
{
    // A square turns about the tile's centre; a diamond mirrors about its footprint's middle.
    if (!isometric) return {.w = shape.W, .h = shape.H, .cx2 = shape.W - 1, .cy2 = shape.H - 1};
    return {.w = shape.W, .h = shape.H, .cx2 = shape.left + shape.right, .cy2 = shape.top + shape.bottom};
}

std::vector<MaskPixel> starterMask(int layer, const Footprint& shape, bool isometric)
{
    const MaskFrame frame = maskFrame(shape, isometric);
    std::vector<MaskPixel> mask;
    mask.reserve(static_cast<std::size_t>(shape.W) * static_cast<std::size_t>(shape.H));
    for (int y = 0; y < shape.H; ++y) {
        for (int x = 0; x < shape.W; ++x) {
            if (!shape.covers(x, y)) {
                mask.push_back(MaskPixel::outside);
                continue;
            }
            const std::int64_t u = 2 * x - frame.cx2, v = 2 * y - frame.cy2;
            bool tileB = false;
            if (!isometric) {
                // West half; south-west quarter. A pixel on a border is tile A's.
                tileB = layer == 0 ? u < 0 : u < 0 && v > 0;
            } else {
                // s runs from the west side (< 0) to the east side, t from the north side (< 0)
                // to the south side; scaled by w h.
                const std::int64_t a = u * frame.h, b = v * frame.w;
                const std::int64_t s = a + b, t = b - a;
                tileB = layer == 0 ? s < 0 : layer == 1 ? s < 0 && t > 0 : s < 0 && t < 0;
            }
            mask.push_back(tileB ? MaskPixel::tileB : MaskPixel::tileA);
        }
    }
    if (isometric) applyJoinNeeds(mask, diamondJoinNeeds(shape, layer));
    return mask;
}
