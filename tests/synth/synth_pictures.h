#pragma once
// Pictures for the synthesis tests: textured base tiles whose pixels tell where they came from,
// tiles with holes, and plain per-pixel references of the mirror, wrap and turn.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "synth/colour_keys.h"
#include "synth/transition_set.h"
#include "tests/synth/tile_jobs.h"

namespace synth_pictures {

// Tile A has red 200 and blue 0, tile B red 0 and blue 200; green varies with the position.
inline Picture tileA(int w, int h)
{
    return fixtures::makePicture(w, h, [](int x, int y) { return rgb(200, 1 + x * 16 + y, 0); });
}
inline Picture tileB(int w, int h)
{
    return fixtures::makePicture(w, h, [](int x, int y) { return rgb(0, 255 - x * 16 - y, 200); });
}
// The picture with black holes (nothing there) at every pixel i with i % step == 1.
inline Picture holed(Picture p, int step)
{
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        if (i % static_cast<std::size_t>(step) == 1) p.pixels[i] = 0;
    return p;
}

// A shape and size of job for a table of cases, with or without blend.
struct JobMode {
    const char* name;
    int W, H;
    bool isometric;
    std::int32_t rowShift;
    bool blend = false;
};

inline char origin(Colour c)
{
    if ((c & 0xFF) == 200 && (c >> 16) == 0) return 'A';
    if ((c & 0xFF) == 0 && (c >> 16) == 200) return 'B';
    return c == 0 ? '.' : '?';
}

inline Picture mirrored(const Picture& p, bool mirrorX, bool mirrorY)
{
    return fixtures::makePicture(p.width, p.height, [&](int x, int y) {
        return p.at(mirrorX ? p.width - 1 - x : x, mirrorY ? p.height - 1 - y : y);
    });
}
inline Picture wrappedUp(const Picture& p)
{
    return fixtures::makePicture(p.width, p.height, [&](int x, int y) { return p.at(x, (y + 1) % p.height); });
}
// A clockwise quarter turn of a square picture: the pixel at (x, y) comes from (y, S - 1 - x).
inline Picture turned(const Picture& p, int quarterTurns = 1)
{
    Picture result = p;
    for (int n = 0; n < quarterTurns; ++n) {
        const Picture source = result;
        result = fixtures::makePicture(p.width, p.height,
                                       [&](int x, int y) { return source.at(y, source.height - 1 - x); });
    }
    return result;
}

// Each tile pixel's share of tile B (0 to 255) as its red: the twelve tiles made again from black
// for tile A and white for tile B.
inline TransitionSet sharesOfTileB(const JobSpec& job, const Sources& sources)
{
    Sources blackAndWhite = sources;
    std::fill(blackAndWhite.gridA.cells.begin(), blackAndWhite.gridA.cells.end(), Colour{0});
    std::fill(blackAndWhite.gridB.cells.begin(), blackAndWhite.gridB.cells.end(), rgb(255, 255, 255));
    return *buildTransitionSet(job, blackAndWhite);
}

}  // namespace synth_pictures
