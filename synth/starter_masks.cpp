#include "synth/starter_masks.h"

#include <cstdlib>

std::vector<MaskPixel> starterMask(int layer, int W, int H, bool isometric, DiamondRows rows)
{
    std::vector<MaskPixel> mask;
    mask.reserve(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    // Pixel centres in units where the tile is 2W x 2H wide and the centre is 0, as whole numbers
    // so that no border is decided by rounding: u = (2x + 1 - W) runs from -W to W.
    const std::int64_t w = W, h = H;
    const std::int64_t top = isometric && rows == DiamondRows::lastEmpty ? 2 : 1;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::int64_t u = 2 * x + 1 - w, v = 2 * y + top - h;
            bool tileB = false;
            if (!isometric) {
                // West half; south-west quarter.
                tileB = layer == 0 ? u < 0 : u < 0 && v > 0;
            } else {
                // s runs from the west edge (< 0) to the east edge, t from the north edge (< 0) to
                // the south edge; scaled by W H.
                const std::int64_t a = u * h, b = v * w;
                if (std::llabs(a) + std::llabs(b) >= w * h) {
                    mask.push_back(MaskPixel::outside);
                    continue;
                }
                const std::int64_t s = a + b, t = b - a;
                tileB = layer == 0 ? s < 0 : layer == 1 ? s < 0 && t > 0 : s < 0 && t < 0;
            }
            mask.push_back(tileB ? MaskPixel::tileB : MaskPixel::tileA);
        }
    }
    return mask;
}
