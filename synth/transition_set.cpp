#include "synth/transition_set.h"

#include <algorithm>
#include <new>

#include "synth/colour_keys.h"
#include "synth/compositor.h"
#include "synth/rotation.h"
#include "synth/sources.h"

namespace {

struct Composition {
    int layer, mirrorX, mirrorY;
    Colour firstKey, secondKey;
    int shiftFlag;
};

// Tiles 0 to 11 of an isometric job, in index order.
constexpr std::array<Composition, 12> kIsometricRecipe = {{
    {0, 0, 0, redKey, greenKey, 0},
    {0, 1, 0, redKey, greenKey, 0},
    {0, 0, 1, redKey, greenKey, 1},
    {0, 1, 1, redKey, greenKey, 1},
    {1, 0, 0, redKey, greenKey, 0},
    {1, 1, 0, redKey, greenKey, 0},
    {2, 0, 0, redKey, greenKey, 0},
    {2, 0, 1, redKey, greenKey, 1},
    {1, 0, 0, greenKey, redKey, 0},
    {1, 1, 0, greenKey, redKey, 0},
    {2, 0, 0, greenKey, redKey, 0},
    {2, 0, 1, greenKey, redKey, 1},
}};

// Square jobs: each composed tile, then the indices of its one, two and three quarter turns.
struct RotationChain {
    int composed, layer;
    Colour firstKey, secondKey;
    std::array<int, 3> turned;
};
constexpr std::array<RotationChain, 3> kSquareRecipe = {{
    {0, 0, redKey, greenKey, {1, 3, 2}},
    {4, 1, redKey, greenKey, {6, 5, 7}},
    {8, 1, greenKey, redKey, {10, 9, 11}},
}};

}  // namespace

namespace {

// The twelve tiles by the job's recipe, with the pixels of tiles A and B taken from a and b.
Result<TransitionSet> composeSet(const JobSpec& job, const Sources& s, const ColourGrid& a, const ColourGrid& b)
{
    const int w = s.W - 1, h = s.H - 1;
    TransitionSet tiles{};
    if (job.isometric != 0) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const Composition& c = kIsometricRecipe[i];
            Result<Sprite> tile = composeTile(job, a, b, s.maskStack, c.layer, w, h, c.mirrorX, c.mirrorY,
                                              c.firstKey, c.secondKey, c.shiftFlag);
            if (!tile) return Failure{tile.error};
            tiles[i] = std::move(*tile);
        }
        return tiles;
    }
    for (const RotationChain& chain : kSquareRecipe) {
        Result<Sprite> tile = composeTile(job, a, b, s.maskStack, chain.layer, w, h, 0, 0, chain.firstKey,
                                          chain.secondKey, 0);
        if (!tile) return Failure{tile.error};
        const Sprite* previous = &(tiles[static_cast<std::size_t>(chain.composed)] = std::move(*tile));
        for (int index : chain.turned) {
            Result<Sprite> turned = rotateSprite90(*previous);
            if (!turned) return Failure{turned.error};
            previous = &(tiles[static_cast<std::size_t>(index)] = std::move(*turned));
        }
    }
    return tiles;
}

}  // namespace

Result<TransitionSet> buildTransitionSet(const JobSpec& job, const Sources& s)
{
    if (job.isometric == 0 && s.W != s.H) return Failure{"width and heigh are different\r\nor 'isometric' is invalid."};
    return composeSet(job, s, s.gridA, s.gridB);
}

namespace {

// The twelve tiles composed from two plain grids: kFromTileA and kFromTileB, everywhere or only
// where something is there.
Result<TransitionSet> composeFrom(const JobSpec& job, const Sources& s, bool onlyWhereThere)
{
    ColourGrid fromA, fromB;
    try {
        fromA.allocate(s.W, s.H);
        fromB.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        return Failure{kGetResFailed};
    }
    for (std::size_t i = 0; i < fromA.cells.size(); ++i) {
        const bool a = !onlyWhereThere || (i < s.thereA.size() && s.thereA[i]);
        const bool b = !onlyWhereThere || (i < s.thereB.size() && s.thereB[i]);
        fromA.cells[i] = a ? kFromTileA : 0;
        fromB.cells[i] = b ? kFromTileB : 0;
    }
    return composeSet(job, s, fromA, fromB);
}

}  // namespace

Result<TransitionSet> transitionOrigins(const JobSpec& job, const Sources& s)
{
    return composeFrom(job, s, false);
}

Result<TransitionSet> transitionCoverage(const JobSpec& job, const Sources& s)
{
    return composeFrom(job, s, true);
}
