#include "synth/transition_set.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/work_threads.h"
#include "synth/colour_keys.h"
#include "synth/compositor.h"
#include "synth/rotation.h"
#include "synth/sources.h"

namespace {

// Tiles 0 to 11 of an isometric job, in index order.
constexpr std::array<TileComposition, 12> kIsometricRecipe = {{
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

// A square job's tile A must be square.
constexpr const char* kNotSquare = "width and heigh are different\r\nor 'isometric' is invalid.";

}  // namespace

namespace {

// The twelve tiles by the job's recipe, with the pixels of tiles A and B taken from a and b: the
// twelve compositions, or the three chains of a composition and its turns, side by side on up to
// `threads` threads. The first failure by tile index is the one reported, as with one thread.
Result<TransitionSet> composeSet(const JobSpec& job, const Sources& s, const ColourGrid& a, const ColourGrid& b,
                                 int threads)
{
    const int w = s.W - 1, h = s.H - 1;
    TransitionSet tiles{};
    std::array<std::string, 12> errors{};
    if (job.isometric != 0) {
        runInParallel(tiles.size(), threads, [&](std::size_t i) {
            const TileComposition& c = kIsometricRecipe[i];
            Result<Sprite> tile = composeTile(job, a, b, s.maskStack, c.layer, w, h, c.mirrorX, c.mirrorY,
                                              c.firstKey, c.secondKey, c.shiftFlag);
            if (tile) tiles[i] = std::move(*tile);
            else errors[i] = tile.error;
        });
    } else {
        runInParallel(kSquareRecipe.size(), threads, [&](std::size_t n) {
            const RotationChain& chain = kSquareRecipe[n];
            const auto at = [](int index) { return static_cast<std::size_t>(index); };
            Result<Sprite> tile = composeTile(job, a, b, s.maskStack, chain.layer, w, h, 0, 0, chain.firstKey,
                                              chain.secondKey, 0);
            if (!tile) {
                errors[at(chain.composed)] = tile.error;
                return;
            }
            const Sprite* previous = &(tiles[at(chain.composed)] = std::move(*tile));
            for (int index : chain.turned) {
                Result<Sprite> turned = rotateSprite90(*previous);
                if (!turned) {
                    errors[at(index)] = turned.error;
                    return;
                }
                previous = &(tiles[at(index)] = std::move(*turned));
            }
        });
    }
    for (const std::string& error : errors)
        if (!error.empty()) return Failure{error};
    return tiles;
}

}  // namespace

Result<TransitionSet> buildTransitionSet(const JobSpec& job, const Sources& s, int threads)
{
    if (job.isometric == 0 && s.W != s.H) return Failure{kNotSquare};
    return composeSet(job, s, s.gridA, s.gridB, threads);
}

namespace {

// The twelve tiles composed from two plain grids: kFromTileA and kFromTileB, everywhere or only
// where something is there.
Result<TransitionSet> composeFrom(const JobSpec& job, const Sources& s, bool onlyWhereThere, int threads)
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
    return composeSet(job, s, fromA, fromB, threads);
}

}  // namespace

Result<TransitionSet> transitionOrigins(const JobSpec& job, const Sources& s, int threads)
{
    return composeFrom(job, s, false, threads);
}

Result<TransitionSet> transitionCoverage(const JobSpec& job, const Sources& s, int threads)
{
    return composeFrom(job, s, true, threads);
}

namespace {

// Square jobs: which chain tile `index` comes from, and how many quarter turns.
struct TurnOf {
    std::size_t chain;
    int quarterTurns;
};

TurnOf turnOf(std::size_t index)
{
    for (std::size_t n = 0; n < kSquareRecipe.size(); ++n) {
        const RotationChain& chain = kSquareRecipe[n];
        if (static_cast<std::size_t>(chain.composed) == index) return {n, 0};
        for (int k = 0; k < 3; ++k)
            if (static_cast<std::size_t>(chain.turned[static_cast<std::size_t>(k)]) == index) return {n, k + 1};
    }
    return {0, 0};
}

}  // namespace

Result<TileBands> prepareTileBands(const JobSpec& job, const Sources& s, bool withAlpha)
{
    if (job.isometric == 0 && s.W != s.H) return Failure{kNotSquare};
    return TileBands{job, &s, withAlpha};
}

void tileBandRows(const TileBands& bands, std::size_t index, int first, int count, std::uint32_t* to)
{
    const Sources& s = *bands.sources;
    const TileCoverage coverage{s.thereA, s.thereB};
    const TileCoverage* alpha = bands.withAlpha ? &coverage : nullptr;
    if (bands.job.isometric != 0) {
        composeRows(bands.job, s.gridA, s.gridB, s.maskStack, s.W - 1, s.H - 1, kIsometricRecipe[index], first, count,
                    to, alpha);
        return;
    }
    // Square: the composition turned, read straight from the grids. Half a turn is both mirrors.
    const TurnOf turn = turnOf(index);
    const RotationChain& chain = kSquareRecipe[turn.chain];
    const int S = s.W;
    const int half = turn.quarterTurns == 2 ? 1 : 0;
    const TileComposition c{chain.layer, half, half, chain.firstKey, chain.secondKey, 0};
    if (turn.quarterTurns % 2 == 0) {
        composeRows(bands.job, s.gridA, s.gridB, s.maskStack, S - 1, S - 1, c, first, count, to, alpha);
        return;
    }
    // A quarter turn (new (X, Y) is composed (Y, S - 1 - X)) or three (composed (S - 1 - Y, X)):
    // each grid row gives one column of the band. Sixteen grid rows at a time, so that each row
    // of the band gets sixteen neighbouring pixels at once.
    constexpr int kGroup = 16;
    const bool once = turn.quarterTurns == 1;
    const std::size_t n = static_cast<std::size_t>(S), rows = static_cast<std::size_t>(count);
    std::vector<std::uint32_t> spans(kGroup * rows);
    for (int top = 0; top < S; top += kGroup) {
        const int group = std::min(kGroup, S - top);
        for (int g = 0; g < group; ++g)
            composeSpan(s.gridA, s.gridB, s.maskStack, c, top + g, once ? first : S - first - count, count,
                        spans.data() + static_cast<std::size_t>(g) * rows, alpha);
        for (std::size_t j = 0; j < rows; ++j) {
            const std::size_t from = once ? j : rows - 1 - j;  // the span's pixel that row j takes
            std::uint32_t* row = to + j * n;
            for (int g = 0; g < group; ++g) {
                const std::size_t y = static_cast<std::size_t>(top + g);
                row[once ? n - 1 - y : y] = spans[static_cast<std::size_t>(g) * rows + from];
            }
        }
    }
}
