#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "image/sprites.h"
#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

std::tuple<int, int, int, int> cornersOf(const CellKey& key)
{
    return {key.corners.topLeft, key.corners.topRight, key.corners.bottomRight, key.corners.bottomLeft};
}

// A job of two terrains, or three with `upper`, of W x H tiles whose masks have no symmetry, so
// that a cell turned or mirrored the wrong way shows; its images in memory.
Result<LoadedJob> loadSetJob(int W, int H, bool isometric, bool rowShift, bool upper, bool blend)
{
    const Picture west = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    const Picture corner = makePicture(W, H, [W](int x, int y) { return x * 3 < W + y ? greenKey : rgb(128, 127, 0); });
    const fixtures::TileJob tiles{.tileA = makePicture(W, H, [](int x, int y) { return rgb(10 + x, 200, 10 + y); }),
                                  .tileB = makePicture(W, H, [](int x, int y) { return rgb(220, 7 * y, 120 + x); }),
                                  .masks = {west, corner, isometric ? west : Picture{}},
                                  .isometric = isometric ? 1 : 0,
                                  .rowShift = rowShift ? 1 : 0,
                                  .blend = blend};
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    if (upper) fixtures::addThirdTerrain(job, images, makePicture(W, H, [](int x, int y) { return x > y + 1 ? greenKey : redKey; }));
    return loadJob(job, 1, images);
}

}  // namespace

// Every cell has a key of its own and is found again by it; a key with a terrain the set does
// not have has no cell. The twelve tiles are a view of the two-terrain set only: the twelve
// corner patterns that are neither one terrain all round nor a diagonal, each once.
TEST(TerrainSet, EachCellIsFoundByItsKeyAndTheTwelveTilesAreTheTwoTerrainTransitions)
{
    for (const int N : {2, 3, 4, 8}) {
        SCOPED_TRACE(std::to_string(N) + " terrains");
        const TerrainSet set = cornerSet(N, 5, 3);
        ASSERT_EQ(cellCount(set), N * N * N * N);
        EXPECT_EQ(set.columns * set.columns, cellCount(set)) << "a square atlas";
        std::set<std::tuple<int, int, int, int>> seen;
        for (int cell = 0; cell < cellCount(set); ++cell) {
            const CellKey key = cellKey(set, cell);
            const auto [tl, tr, br, bl] = cornersOf(key);
            for (const int corner : {tl, tr, br, bl}) ASSERT_TRUE(corner >= 0 && corner < N) << cell;
            ASSERT_EQ(cellOfKey(set, key), cell);
            seen.insert(cornersOf(key));
        }
        EXPECT_EQ(static_cast<int>(seen.size()), cellCount(set));
        for (const CellCorners outside : {CellCorners{N, 0, 0, 0}, CellCorners{0, 0, 0, -1}, CellCorners{0, N + 3, 1, 1}})
            EXPECT_EQ(cellOfKey(set, {outside}), -1);
        EXPECT_EQ(twelveTiles(set).has_value(), N == 2);
    }
    const TerrainSet two = cornerSet(2, 5, 3);
    const TwelveTiles twelve = *twelveTiles(two);
    std::set<std::tuple<int, int, int, int>> tiles;
    for (const int cell : twelve.cells) {
        const auto [tl, tr, br, bl] = cornersOf(cellKey(two, cell));
        EXPECT_FALSE(tl == tr && tr == br && br == bl) << "cell " << cell << " is one terrain";
        EXPECT_FALSE(tl == br && tr == bl && tl != tr) << "cell " << cell << " is a diagonal";
        tiles.insert({tl, tr, br, bl});
    }
    EXPECT_EQ(tiles.size(), 12u);
}

// The loaded job's cells, the twelve tiles composed whole among them, are the cells the export
// makes in bands from the levels: in one band or in bands of three rows written into a wider
// picture, for odd sizes and both shapes, with and without a third terrain.
TEST(TerrainSet, HeldCellsAreTheBandedCells)
{
    struct Case {
        const char* name;
        int W, H;
        bool isometric, rowShift, upper, blend;
    };
    for (const Case& c : {Case{"square 7 x 7, turned", 7, 7, false, false, false, false},
                          Case{"isometric 13 x 6, row shift", 13, 6, true, true, false, false},
                          Case{"isometric 11 x 6, blend", 11, 6, true, false, false, true},
                          Case{"three terrains, square 5 x 5", 5, 5, false, false, true, false},
                          Case{"three terrains, isometric 9 x 4", 9, 4, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        const Result<LoadedJob> loaded = loadSetJob(c.W, c.H, c.isometric, c.rowShift, c.upper, c.blend);
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_EQ(static_cast<int>(loaded->cells.size()), cellCount(loaded->set));
        const Result<TerrainLevels> levels = levelsOf(loaded->job, allLevelSources(*loaded));
        ASSERT_TRUE(levels) << levels.error;
        const SetBands bands = setBands(*levels);
        ASSERT_EQ(cellCount(bands.set), cellCount(loaded->set));
        const std::size_t width = static_cast<std::size_t>(c.W), stride = width + 3;
        for (int cell = 0; cell < cellCount(bands.set); ++cell) {
            std::vector<std::uint32_t> whole(width * static_cast<std::size_t>(c.H));
            cellRows(bands, cell, 0, c.H, whole.data());
            const auto& held = loaded->cells[static_cast<std::size_t>(cell)].pixels;
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), held.begin(), held.end())) << "cell " << cell;
            std::vector<std::uint32_t> wide(stride * static_cast<std::size_t>(c.H), 0xDEADBEEF);
            for (int first = 0; first < c.H; first += 3)
                cellRows(bands, cell, first, std::min(3, c.H - first), wide.data() + static_cast<std::size_t>(first) * stride, stride);
            for (int y = 0; y < c.H; ++y)
                for (std::size_t x = 0; x < stride; ++x) {
                    const std::uint32_t expected = x < width ? whole[static_cast<std::size_t>(y) * width + x] : 0xDEADBEEF;
                    ASSERT_EQ(wide[static_cast<std::size_t>(y) * stride + x], expected) << "cell " << cell << " at " << x << ", " << y;
                }
        }
    }
}
