#include "preview/sample_map.h"

#include "synth/sample_map_cells.h"

namespace {

const Sprite* spriteForCode(const LoadedJob& shown, std::int32_t code)
{
    if (code == -1) return &shown.sources.tileA;
    if (code == -2) return &shown.sources.tileB;
    if (code >= 0 && code < 12) return &shown.tiles[static_cast<std::size_t>(code)];
    return nullptr;
}

}  // namespace

void drawSampleMap(DrawingArea& area, const LoadedJob& shown)
{
    const int W = shown.sources.W, H = shown.sources.H;
    const bool isometric = shown.job.isometric != 0;
    const int hw = W / 2, hh = H / 2;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            // Square cells overlap their left and upper neighbours by one pixel.
            const int x = isometric ? 250 + (c - r) * hw : 20 + c * (W - 1);
            const int y = isometric ? 4 * (H + 4) + (c + r) * hh : 25 + (r + 4) * (H - 1);
            const Sprite* sprite = spriteForCode(shown, SampleMap[static_cast<std::size_t>(16 * r + c)]);
            if (sprite) BlitSpriteKeyed(area, *sprite, x, y);
        }
    }
}
