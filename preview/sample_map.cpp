#include "preview/sample_map.h"

#include "app/job_file.h"
#include "platform/drawing_area.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

// clang-format off
const std::array<std::int32_t, 256> SampleMap = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  7,  2,  4, -1, -1, -1,
    -1,  7,  2,  4, -1, -1, -1, -1, -1, -1,  3, -2,  9,  4, -1, -1,
    -1,  5,  8,  9,  4, -1, -1,  7,  2,  2, 10, -2, 11,  6, -1, -1,
    -1, -1,  3, -2,  9,  2,  2, 10, -2, -2, -2, -2,  0, -1, -1, -1,
     7,  2, 10, -2, -2, -2, -2, -2, -2, -2, -2, -2,  0, -1, -1, -1,
     5,  1,  8, -2, -2, -2, -2, -2, 11,  1,  8, -2,  9,  4, -1, -1,
    -1, -1,  3, -2, -2, -2, -2, 11,  6, -1,  5,  1,  1,  6, -1, -1,
    -1,  7, 10, -2, -2, -2, -2,  0, -1,  7,  2,  4, -1, -1, -1, -1,
     7, 10, -2, -2, -2, -2, -2,  0, -1,  3, -2,  9,  4, -1, -1, -1,
     3, -2, -2, -2, -2, -2, -2,  0,  7, 10, -2, -2,  9,  2,  2,  4,
     3, -2, -2, -2, -2, -2, 11,  6,  5,  8, -2, -2, -2, -2, -2,  0,
     3, -2, -2, -2, -2, -2,  9,  2,  2, 10, -2, -2, -2, -2, -2,  0,
     5,  1,  8, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, 11,  1,  6,
    -1, -1,  3, -2, -2, -2, -2, -2, 11,  1,  8, -2, -2,  0, -1, -1,
    -1,  7, 10, -2, 11,  1,  8, 11,  6, -1,  3, -2, 11,  6, -1, -1,
    -1,  5,  1,  1,  6, -1,  5,  6, -1, -1,  5,  1,  6, -1, -1, -1,
};
// clang-format on

namespace {

Sprite spriteForCode(std::int32_t code)
{
    if (code == -1) return sources().tileA;
    if (code == -2) return sources().tileB;
    if (code >= 0 && code < 12) return transitionSet()[static_cast<std::size_t>(code)];
    return 0;
}

}  // namespace

void drawSampleMap()
{
    const int W = sources().W, H = sources().H;
    const bool isometric = jobSpec().isometric != 0;
    const int hw = W / 2, hh = H / 2;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            // Square cells overlap their left and upper neighbours by one pixel.
            const int x = isometric ? 250 + (c - r) * hw : 20 + c * (W - 1);
            const int y = isometric ? 4 * (H + 4) + (c + r) * hh : 25 + (r + 4) * (H - 1);
            const Sprite sprite = spriteForCode(SampleMap[static_cast<std::size_t>(16 * r + c)]);
            if (sprite) BlitSpriteKeyed(sprite, x, y);
        }
    }
}
