#pragma once
// Tile shapes drawn in code, for the checks that read a tile's footprint: each row's covered run.
#include <utility>
#include <vector>

#include "synth/colour_grid.h"

namespace drawn_shapes {

struct Shape {
    int W = 0, H = 0;
    std::vector<std::pair<int, int>> runs;  // per row, its first and last covered column

    bool covers(int x, int y) const
    {
        return y >= 0 && y < H && x >= runs[static_cast<std::size_t>(y)].first && x <= runs[static_cast<std::size_t>(y)].second;
    }
    ThereMap there() const
    {
        ThereMap map(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) map[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)] = covers(x, y);
        return map;
    }
};

// A diamond as real games draw it, centred on column W / 2 (W and H even): rows 1, 5, 9 ...
// pixels wide from the top, the middle row from column 1 to W - 1, then 3, 7 ... from the
// bottom up. It is not its own mirror left to right about the tile's middle, nor top to bottom.
inline Shape gameDiamond(int W, int H)
{
    Shape s{W, H, {}};
    const int c = W / 2, m = H / 2;
    for (int y = 0; y < H; ++y) {
        const int k = H - 1 - y;
        s.runs.push_back(y < m ? std::pair{c - 2 * y, c + 2 * y} : y == m ? std::pair{1, W - 1} : std::pair{c - 1 - 2 * k, c + 1 + 2 * k});
    }
    return s;
}

// 13 x 7, centred on column 6 as a game's diamond is, so its own mirror left to right; top to
// bottom it is not: one pixel at the top, three at the bottom.
inline Shape oddDiamond()
{
    return {13, 7, {{6, 6}, {4, 8}, {2, 10}, {1, 11}, {1, 11}, {3, 9}, {5, 7}}};
}

}  // namespace drawn_shapes
