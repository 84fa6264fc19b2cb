#include "synth/transition_set.h"

#include <algorithm>

#include "app/ending.h"
#include "app/job_file.h"
#include "synth/colour_keys.h"
#include "synth/compositor.h"
#include "synth/rotation.h"
#include "synth/sources.h"

namespace {

TransitionSet& state()
{
    static TransitionSet tiles{};
    return tiles;
}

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

const TransitionSet& transitionSet()
{
    return state();
}

namespace {

// The twelve tiles by the job's recipe, with the pixels of tiles A and B taken from a and b.
TransitionSet composeSet(const ColourGrid& a, const ColourGrid& b)
{
    const Sources& s = sources();
    const int w = s.W - 1, h = s.H - 1;
    TransitionSet tiles{};
    if (jobSpec().isometric != 0) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const Composition& c = kIsometricRecipe[i];
            tiles[i] = composeTile(a, b, c.layer, w, h, c.mirrorX, c.mirrorY, c.firstKey, c.secondKey, c.shiftFlag);
        }
        return tiles;
    }
    for (const RotationChain& chain : kSquareRecipe) {
        Sprite tile = composeTile(a, b, chain.layer, w, h, 0, 0, chain.firstKey, chain.secondKey, 0);
        tiles[chain.composed] = tile;
        for (int index : chain.turned) {
            tile = rotateSprite90(tile);
            tiles[index] = tile;
        }
    }
    return tiles;
}

}  // namespace

void buildTransitionSet()
{
    const Sources& s = sources();
    if (jobSpec().isometric == 0 && s.W != s.H) failWith("width and heigh are different\r\nor 'isometric' is invalid.");
    state() = composeSet(s.gridA, s.gridB);
}

TransitionSet transitionOrigins()
{
    const Sources& s = sources();
    ColourGrid fromA, fromB;
    fromA.allocate(s.W, s.H);
    fromB.allocate(s.W, s.H);
    std::fill(fromA.cells.begin(), fromA.cells.end(), kFromTileA);
    std::fill(fromB.cells.begin(), fromB.cells.end(), kFromTileB);
    return composeSet(fromA, fromB);
}
