#include "synth/transition_set.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "platform/pixel_pages.h"
#include "platform/work_threads.h"
#include "synth/blend.h"
#include "synth/colour_keys.h"
#include "synth/compositor.h"
#include "synth/placed_masks.h"
#include "synth/rotation.h"
#include "synth/sources.h"

namespace {

// The twelve tiles by index, the same in both kinds of job: 0 to 3 tile B along one side (west,
// north, south, east), 4 to 7 tile B in one corner (south-west, north-east, north-west,
// south-east), 8 to 11 tile A in one corner, in the same order. On a diamond the west side is
// its upper-left edge, the north side the upper-right one, south lower-left, east lower-right;
// the corners are its points: south-west the left, north-east the right, north-west the top,
// south-east the bottom.
//
// Isometric jobs: each tile composed from the mask that has its side or corner, mirrored into
// place. Mask 0 holds tile B along the upper-left edge, mask 1 at the left point, mask 2 at the
// top point; mirroring left-right swaps the upper-left and upper-right edges and the left and
// right points, top-bottom swaps upper-left with lower-left and the top with the bottom point.
// The tiles mirrored top-bottom take the row shift: a diamond that leaves its last row empty
// would come out with the empty row on top.
constexpr std::array<TileComposition, 12> kIsometricRecipe = {{
    {.layer = 0, .tileAKey = TileAKey::red},                                                   // 0 B west
    {.layer = 0, .tileAKey = TileAKey::red, .mirrorX = true},                                  // 1 B north
    {.layer = 0, .tileAKey = TileAKey::red, .mirrorY = true, .shift = true},                   // 2 B south
    {.layer = 0, .tileAKey = TileAKey::red, .mirrorX = true, .mirrorY = true, .shift = true},  // 3 B east
    {.layer = 1, .tileAKey = TileAKey::red},                                                   // 4 B south-west
    {.layer = 1, .tileAKey = TileAKey::red, .mirrorX = true},                                  // 5 B north-east
    {.layer = 2, .tileAKey = TileAKey::red},                                                   // 6 B north-west
    {.layer = 2, .tileAKey = TileAKey::red, .mirrorY = true, .shift = true},                   // 7 B south-east
    {.layer = 1, .tileAKey = TileAKey::green},                                                 // 8 A south-west
    {.layer = 1, .tileAKey = TileAKey::green, .mirrorX = true},                                // 9 A north-east
    {.layer = 2, .tileAKey = TileAKey::green},                                                 // 10 A north-west
    {.layer = 2, .tileAKey = TileAKey::green, .mirrorY = true, .shift = true},                 // 11 A south-east
}};

// Square jobs: each composed tile, then the indices of its one, two and three quarter turns
// (clockwise). They have masks 0 and 1 only: the other sides and corners are turns of theirs.
// A quarter turn takes west to north, north to east, east to south; south-west to north-west,
// north-west to north-east, north-east to south-east. Each turn goes to the index of the side
// or corner it makes, in the order above, hence not in index order.
struct RotationChain {
    int composed;
    TileComposition composition;  // no mirror, no shift
    std::array<int, 3> turned;
};
constexpr std::array<RotationChain, 3> kSquareRecipe = {{
    // Mask 0, tile B west: turned north (1), east (3), south (2).
    {.composed = 0, .composition = {.layer = 0, .tileAKey = TileAKey::red}, .turned = {1, 3, 2}},
    // Mask 1, tile B south-west: turned north-west (6), north-east (5), south-east (7).
    {.composed = 4, .composition = {.layer = 1, .tileAKey = TileAKey::red}, .turned = {6, 5, 7}},
    // Mask 1 with the keys exchanged, tile A south-west: turned north-west (10), north-east (9),
    // south-east (11).
    {.composed = 8, .composition = {.layer = 1, .tileAKey = TileAKey::green}, .turned = {10, 9, 11}},
}};

// A square job's tile A must be square.
constexpr const char* kNotSquare = "width and heigh are different\r\nor 'isometric' is invalid.";

}  // namespace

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

// The composition that makes tile `index`, before any turn. A job whose textures stay in
// place composes every tile unmoved from its placed mask (Sources::placedMasks).
TileComposition compositionOf(const JobSpec& job, std::size_t index)
{
    const TileComposition& recipe =
        job.isometric != 0 ? kIsometricRecipe[index] : kSquareRecipe[turnOf(index).chain].composition;
    if (job.textures == Textures::inPlace) return {.layer = placedMaskIndex(job, index), .tileAKey = recipe.tileAKey};
    return recipe;
}

}  // namespace

namespace {

// The twelve tiles by the job's recipe, with the pixels of tiles A and B taken from a and b: the
// twelve compositions, or the three chains of a composition and its turns, side by side on up to
// `threads` threads. The first failure by tile index is the one reported, as with one thread.
Result<TransitionSet> composeSet(const JobSpec& job, const Sources& s, const ColourGrid& a, const ColourGrid& b,
                                 int threads)
{
    const TileInputs in{.a = a, .b = b, .masks = maskLayersOf(job, s), .rowShift = job.rowShift != 0, .blend = job.blend};
    TransitionSet tiles{};
    std::array<std::string, 12> errors{};
    if (job.isometric != 0 || job.textures == Textures::inPlace) {
        runInParallel(tiles.size(), threads, [&](std::size_t i) {
            Result<Sprite> tile = composeTile(in, compositionOf(job, i));
            if (tile) tiles[i] = std::move(*tile);
            else errors[i] = tile.error;
        });
    } else {
        runInParallel(kSquareRecipe.size(), threads, [&](std::size_t n) {
            const RotationChain& chain = kSquareRecipe[n];
            const auto at = [](int index) { return static_cast<std::size_t>(index); };
            Result<Sprite> tile = composeTile(in, chain.composition);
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

// Two plain grids in the place of tiles A and B.
enum class PlainCover { everywhere, whereThere };  // whereThere: black where that tile has nothing
struct PlainGrids {
    Colour a = 0, b = 0;
    PlainCover cover = PlainCover::everywhere;
};

// The twelve tiles composed from the plain grids instead of tiles A and B.
Result<TransitionSet> composeFrom(const JobSpec& job, const Sources& s, const PlainGrids& plain, int threads)
{
    ColourGrid fromA, fromB;
    try {
        fromA.allocate(s.W, s.H);
        fromB.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        return Failure{kGetResFailed};
    }
    const bool everywhere = plain.cover == PlainCover::everywhere;
    for (std::size_t i = 0; i < fromA.cells.size(); ++i) {
        const bool thereA = everywhere || (i < s.thereA.size() && s.thereA[i]);
        const bool thereB = everywhere || (i < s.thereB.size() && s.thereB[i]);
        fromA.cells[i] = thereA ? plain.a : 0;
        fromB.cells[i] = thereB ? plain.b : 0;
    }
    return composeSet(job, s, fromA, fromB, threads);
}

// With blend, a mixed pixel's origin is the tile of the larger share: the mix of 1 and 2,
// (1 * shareA + 2 * shareB + 127) / 255, is 1 for shareA >= 128 and 2 for shareB >= 128, and one
// of the two always is, as they add up to 255.
static_assert(kFromTileA == 1 && kFromTileB == 2);

}  // namespace

Result<TransitionSet> transitionOrigins(const JobSpec& job, const Sources& s, int threads)
{
    return composeFrom(job, s, {.a = kFromTileA, .b = kFromTileB, .cover = PlainCover::everywhere}, threads);
}

Result<TransitionSet> transitionCoverage(const JobSpec& job, const Sources& s, int threads)
{
    // White grids give each tile's alpha as its grey: 255 or 0, and with blend the mix of the
    // two tiles' alphas, which is the mix of their whites.
    const Colour white = rgb(255, 255, 255);
    return composeFrom(job, s, {.a = white, .b = white, .cover = PlainCover::whereThere}, threads);
}



Result<TileBands> prepareTileBands(const JobSpec& job, const Sources& s, bool withAlpha)
{
    if (job.isometric == 0 && s.W != s.H) return Failure{kNotSquare};
    return TileBands{job, &s, withAlpha};
}

namespace {

// Rows [first, first + count) of tile `index` of the job composed from `in`, with alpha when
// `alpha` is given.
void bandRows(const JobSpec& job, const TileInputs& in, std::size_t index, int first, int count, std::uint32_t* to,
              const TileCoverage* alpha)
{
    if (job.isometric != 0 || job.textures == Textures::inPlace) {
        composeRows(in, compositionOf(job, index), first, count, to, alpha);
        return;
    }
    // Square: the composition turned, read straight from the grids. Half a turn is both mirrors.
    const TurnOf turn = turnOf(index);
    const RotationChain& chain = kSquareRecipe[turn.chain];
    const int S = in.a.width;
    const bool half = turn.quarterTurns == 2;
    TileComposition c = chain.composition;
    c.mirrorX = c.mirrorY = half;
    if (turn.quarterTurns % 2 == 0) {
        composeRows(in, c, first, count, to, alpha);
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
            composeSpan(in, c, top + g, once ? first : S - first - count, count,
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


}  // namespace

void composeSquareOnce(TileBands& bands, int threads)
{
    const Sources& s = *bands.sources;
    const std::size_t bytes = kSquareRecipe.size() * sizeof(std::uint32_t) * static_cast<std::size_t>(s.W) * s.H;
    if (bands.job.isometric != 0 || bands.job.textures == Textures::inPlace || bands.withAlpha || s.W != s.H ||
        bytes > kComposedOnceBytes)
        return;
    const PixelPagesForWork madeOn(pixelPagesFor(threads));  // the three tiles are made side by side
    auto composed = std::make_shared<std::array<Sprite, 3>>();
    std::array<bool, 3> made{};
    const TileInputs in = tileInputs(bands.job, s);
    runInParallel(kSquareRecipe.size(), threads, [&](std::size_t n) {
        Result<Sprite> tile = composeTile(in, kSquareRecipe[n].composition);
        if (!tile) return;
        (*composed)[n] = std::move(*tile);
        made[n] = true;
    });
    if (made == std::array<bool, 3>{true, true, true}) bands.composed = std::move(composed);
}

void tileBandRows(const TileBands& bands, std::size_t index, int first, int count, std::uint32_t* to)
{
    const Sources& s = *bands.sources;
    if (bands.composed) {
        const TurnOf turn = turnOf(index);
        turnedRows((*bands.composed)[turn.chain].pixels.data(), s.W, turn.quarterTurns, first, count, to);
        return;
    }
    const TileCoverage coverage{s.thereA, s.thereB};
    bandRows(bands.job, tileInputs(bands.job, s), index, first, count, to, bands.withAlpha ? &coverage : nullptr);
}

void tileOriginRows(const TileBands& bands, std::size_t index, int first, int count, std::uint32_t* to,
                    std::uint32_t* sharesOfB)
{
    // The tile's mask layer composed with itself as both tiles: each pixel is the key that chose
    // it, which says the tile it came from, without grids of their own for the two origins. With
    // blend, a mixing colour mixed with itself stays itself.
    const TileComposition c = compositionOf(bands.job, index);
    const std::span<const ColourGrid> masks = maskLayersOf(bands.job, *bands.sources);
    const ColourGrid& layer = masks[static_cast<std::size_t>(c.layer)];
    bandRows(bands.job, {.a = layer, .b = layer, .masks = masks, .rowShift = bands.job.rowShift != 0, .blend = bands.job.blend},
             index, first, count, to, nullptr);
    const std::uint32_t keyA = pixelFromColour(c.tileAKey == TileAKey::red ? redKey : greenKey);
    const std::uint32_t keyB = pixelFromColour(c.tileAKey == TileAKey::red ? greenKey : redKey);
    constexpr std::uint32_t fromA = pixelFromColour(kFromTileA), fromB = pixelFromColour(kFromTileB);
    const std::size_t pixels = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.sources->W);
    if (!bands.job.blend) {
        for (std::size_t i = 0; i < pixels; ++i) to[i] = to[i] == keyA ? fromA : to[i] == keyB ? fromB : 0;
        return;
    }
    // The tile of the larger share, as transitionOrigins decides it.
    const bool redTakesA = c.tileAKey == TileAKey::red;
    for (std::size_t i = 0; i < pixels; ++i) {
        const Colour m = colourFromPixel(to[i]);
        const std::uint32_t shareA = redTakesA ? (m & 0xFF) : (m >> 8 & 0xFF);
        if (sharesOfB) sharesOfB[i] = isBlendColour(m) ? 255 - shareA : 0;
        to[i] = !isBlendColour(m) ? 0 : shareA >= 128 ? fromA : fromB;
    }
}

Colour tileOriginAt(const JobSpec& job, const Sources& sources, std::size_t index, int x, int y)
{
    const std::span<const ColourGrid> masks = maskLayersOf(job, sources);
    const int W = masks[0].width, H = masks[0].height;
    TileComposition c = compositionOf(job, index);
    if (job.isometric == 0 && job.textures != Textures::inPlace) {
        // Undo the turns: one quarter takes composed (Y, S - 1 - X) to (X, Y), three take
        // (S - 1 - Y, X), two are both mirrors.
        const int turns = turnOf(index).quarterTurns;
        if (turns == 1) std::tie(x, y) = std::pair{y, W - 1 - x};
        else if (turns == 3) std::tie(x, y) = std::pair{W - 1 - y, x};
        c.mirrorX = c.mirrorY = turns == 2;
    }
    // As composeRows reads its rows: the shift up by one row, then the mirrors.
    const int unshifted = c.shift && job.rowShift != 0 ? (y + 1) % H : y;
    const Colour m = masks[static_cast<std::size_t>(c.layer)].at(c.mirrorX ? W - 1 - x : x, c.mirrorY ? H - 1 - unshifted : unshifted);
    const Colour keyA = c.tileAKey == TileAKey::red ? redKey : greenKey;
    const Colour keyB = c.tileAKey == TileAKey::red ? greenKey : redKey;
    if (!job.blend) return m == keyA ? kFromTileA : m == keyB ? kFromTileB : Colour{0};
    // The tile of the larger share, as tileOriginRows decides it.
    const std::uint32_t shareA = c.tileAKey == TileAKey::red ? (m & 0xFF) : (m >> 8 & 0xFF);
    return !isBlendColour(m) ? Colour{0} : shareA >= 128 ? kFromTileA : kFromTileB;
}

int tileMaskLayer(const JobSpec& job, std::size_t index)
{
    return tilePlacement(job, index).layer;
}

TilePlacement tilePlacement(const JobSpec& job, std::size_t index)
{
    if (job.isometric != 0) {
        const TileComposition& c = kIsometricRecipe[index];
        return {.layer = c.layer, .tileAKey = c.tileAKey, .mirrorX = c.mirrorX, .mirrorY = c.mirrorY};
    }
    const TurnOf turn = turnOf(index);
    const TileComposition& c = kSquareRecipe[turn.chain].composition;
    return {.layer = c.layer, .tileAKey = c.tileAKey, .quarterTurns = turn.quarterTurns};
}
