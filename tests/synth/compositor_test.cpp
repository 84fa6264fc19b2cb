/*
 * Checks composeTile by building small masks and tiles in memory, loading them as a job and
 * comparing the composed picture with one worked out separately or by hand. loadTiles and
 * loadOneMask turn pictures into a Loaded, and res composes one tile from it, so a test states
 * little more than its mask, row shift and flags. Key choice comes first, then the mirrors, then
 * the wrap, and the expected pictures depend on that order.
 */
#include <gtest/gtest.h>

#include "image/sprites.h"
#include "synth/compositor.h"
#include "synth/sources.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

using namespace synth_pictures;
using fixtures::makePicture;

constexpr Colour kOther = rgb(255, 0, 1);  // close to red, but no key

// A 5 x 3 mask without symmetry: red, green and a colour that is neither.
Picture mixedMask()
{
    return makePicture(5, 3, [](int x, int y) {
        // Remainders 0 and 1 give red, 2 and 3 green, 4 neither. Row 0 yields 0, 2, 4, 1, 3, which
        // differs from its own reverse, so a missed mirrorX shows.
        const int v = (x * 7 + y * 3 + x * y) % 5;
        return v < 2 ? redKey : v < 4 ? greenKey : kOther;
    });
}

// The plain reference: compose, then mirror, then wrap.
Picture reference(const Picture& mask, const Picture& a, const Picture& b, bool mirrorX, bool mirrorY,
                  Colour keyA, Colour keyB, bool wrap)
{
    const Picture composed = makePicture(mask.width, mask.height, [&](int x, int y) {
        const Colour m = mask.at(x, y);
        return m == keyA ? a.at(x, y) : m == keyB ? b.at(x, y) : 0u;
    });
    // The wrap has to follow the mirror: with mirrorY the two do not commute, and swapping them
    // would leave another source row at the bottom.
    const Picture m = mirrored(composed, mirrorX, mirrorY);
    return wrap ? wrappedUp(m) : m;
}

struct Loaded {
    JobSpec job;
    Sources sources;
};

Loaded loadTiles(const fixtures::TileJob& tiles)
{
    const JobSpec job = fixtures::tileJobSpec(tiles);
    Result<Sources> sources = fixtures::loadTileSources(tiles);
    // An ASSERT needs a function returning void, so a failed load is recorded here and the test
    // goes on with empty sources.
    EXPECT_TRUE(sources) << sources.error;
    return {job, sources ? std::move(*sources) : Sources{}};
}

Loaded loadOneMask(const Picture& mask, std::int32_t rowShift)
{
    // The base tiles take the mask's size, so one (x, y) addresses all three pictures. Layers 0
    // and 1 hold the same mask, so either gives the same keys.
    return loadTiles({.tileA = tileA(mask.width, mask.height), .tileB = tileB(mask.width, mask.height),
                      .masks = {mask, mask, {}}, .rowShift = rowShift});
}

// composeTile on the loaded job's own tiles (mask layer 0 unless c says otherwise).
Picture res(const Loaded& loaded, const TileComposition& c)
{
    const Result<Sprite> tile = composeTile(tileInputs(loaded.job, loaded.sources), c);
    EXPECT_TRUE(tile) << tile.error;
    return tile ? SpritePicture(*tile) : Picture{};
}

TEST(Compositor, MatchesThePlainReferenceForEveryFlagAndKeyOrder)
{
    const Picture mask = mixedMask();
    // Only whether the shift is zero matters to the expected wrap: 1 and -5 must give the same
    // picture, and 0 must turn the shift flag into a no-op.
    for (const std::int32_t rowShift : {0, 1, -5}) {
        const Loaded loaded = loadOneMask(mask, rowShift);
        for (int flags = 0; flags < 16; ++flags) {
            // One bit per flag: 13 is 8 + 4 + 1, so shift, swapped keys and mirrorX without
            // mirrorY.
            const bool mirrorX = flags & 1, mirrorY = flags & 2, swapped = flags & 4, shift = flags & 8;
            const Colour keyA = swapped ? greenKey : redKey, keyB = swapped ? redKey : greenKey;
            const Picture tile = res(loaded, {.tileAKey = swapped ? TileAKey::green : TileAKey::red,
                                              .mirrorX = mirrorX, .mirrorY = mirrorY, .shift = shift});
            const Picture expected = reference(mask, tileA(5, 3), tileB(5, 3), mirrorX, mirrorY, keyA, keyB,
                                               shift && rowShift != 0);
            EXPECT_TRUE(samePicture(expected, tile, "getres-" + std::to_string(flags)))
                << "rowShift " << rowShift << " flags " << flags;
        }
    }
}

TEST(Compositor, UniformMasks)
{
    const struct {
        Colour maskColour;
        char expected;  // which base tile every pixel shows
    } cases[] = {{redKey, 'A'}, {greenKey, 'B'}, {kOther, '.'}, {0, '.'}};
    for (const auto& c : cases) {
        const Loaded loaded = loadOneMask(makePicture(4, 3, [&](int, int) { return c.maskColour; }), 1);
        for (const bool swapped : {false, true}) {
            const Picture tile = res(loaded, {.tileAKey = swapped ? TileAKey::green : TileAKey::red, .mirrorX = true,
                                              .mirrorY = true, .shift = true});
            // Swapping the keys exchanges A and B but leaves '.' alone: a red mask expects A, or B
            // when swapped. Mirrors and wrap cannot matter, as every pixel has the same origin.
            const char want = c.expected == '.' ? '.' : (c.expected == 'A') != swapped ? 'A' : 'B';
            for (const Colour pixel : tile.pixels) EXPECT_EQ(origin(pixel), want);
        }
    }
}

TEST(Compositor, BothMirrorsAreAHalfTurn)
{
    // A half turn changes this mask: (1, 1) is green but its counterpart (3, 3) is red.
    const Picture mask = makePicture(5, 5, [](int x, int y) { return (x * 3 + y * y) % 4 ? redKey : greenKey; });
    const Loaded loaded = loadOneMask(mask, 0);
    const Picture plain = res(loaded, {});
    const Picture both = res(loaded, {.mirrorX = true, .mirrorY = true});
    EXPECT_TRUE(samePicture(turned(plain, 2), both, "half-turn"));
}

TEST(Compositor, WrapExampleFourByThree)
{
    // Each source row in one colour: row 0 red key, row 1 green key, row 2 red key over tiles
    // whose colours name the row.
    const Picture mask = makePicture(4, 3, [](int, int y) { return y == 1 ? greenKey : redKey; });
    const Loaded loaded = loadTiles({.tileA = makePicture(4, 3, [](int, int y) { return rgb(10 + y, 1, 1); }),
                                     .tileB = makePicture(4, 3, [](int, int y) { return rgb(10 + y, 2, 2); }),
                                     .masks = {mask, mask, {}}, .rowShift = 1});
    // Mirroring turns source rows 0, 1, 2 into 2, 1, 0, and the wrap moves the top row to the
    // bottom: 1, 0, 2. Wrapping first would give 0, 2, 1.
    const Picture tile = res(loaded, {.mirrorY = true, .shift = true});
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(tile.at(x, 1), rgb(10, 1, 1));  // source row 0
        EXPECT_EQ(tile.at(x, 0), rgb(11, 2, 2));  // source row 1
        EXPECT_EQ(tile.at(x, 2), rgb(12, 1, 1));  // source row 2 stays
    }
}

TEST(Compositor, WrapOfOneRowChangesNothing)
{
    const Picture mask = makePicture(5, 1, [](int x, int) { return x % 2 ? redKey : greenKey; });
    const Loaded loaded = loadOneMask(mask, 1);
    // With a single row, both mirrorY and the wrap map row 0 onto itself.
    const Picture wrapped = res(loaded, {.mirrorY = true, .shift = true});
    const Picture plain = res(loaded, {});
    EXPECT_TRUE(samePicture(plain, wrapped, "one-row"));
}

}  // namespace
