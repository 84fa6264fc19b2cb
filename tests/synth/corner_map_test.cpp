#include "synth/corner_map.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "synth/corner_cells.h"
#include "synth/job.h"
#include "synth/sample_map_cells.h"

// Every atlas cell has its own corners, and the corners give the cell back, for every size of set.
TEST(CornerMap, AtlasCellsAndCornersAreInverse)
{
    for (int n = 2; n <= 8; ++n) {
        for (int cell = 0; cell < atlasCellCount(n); ++cell) {
            const CellCorners c = cornersOfAtlasCell(n, cell);
            for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft}) {
                ASSERT_GE(corner, 0);
                ASSERT_LT(corner, n);
            }
            ASSERT_EQ(atlasCellOfCorners(n, c), cell) << n << " terrains";
        }
    }
    // Two terrains keep the sixteen cells' order: cell 0 is tile 0, B in its two west corners.
    const CellCorners first = cornersOfAtlasCell(2, 0);
    EXPECT_EQ(first.topLeft, 1);
    EXPECT_EQ(first.bottomLeft, 1);
    EXPECT_EQ(first.topRight + first.bottomRight, 0);
    EXPECT_EQ(atlasCellOfCorners(3, {1, 2, 0, 1}), 27 + 18 + 0 + 1);
}

// The two-terrain sample map as corners shows the built-in map cell for cell: its neighbours agree.
TEST(CornerMap, TwoTerrainSampleIsTheBuiltInMap)
{
    const CornerMap map = sampleCornerMap(2);
    ASSERT_EQ(map.columns, 16);
    ASSERT_EQ(map.rows, 16);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const std::int32_t code = SampleMap[static_cast<std::size_t>(16 * r + c)];
            const int cell = code == -1 ? kTileACell : code == -2 ? kTileBCell : code;
            EXPECT_EQ(atlasCellOfCorners(2, cellCorners(map, c, r)), cell) << c << ", " << r;
        }
    }
}

namespace {

// What the sample map of a many-terrain set must show, found from its corners alone: every
// terrain, every pair of neighbours in the order meeting in some cell, cells with three terrains.
struct SampleMapProperties {
    std::set<int> terrains;
    std::set<std::pair<int, int>> pairsInACell;
    int cellsOfThree = 0;
};

SampleMapProperties propertiesOf(const CornerMap& map)
{
    SampleMapProperties found;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const CellCorners k = cellCorners(map, c, r);
            const std::set<int> in = {k.topLeft, k.topRight, k.bottomRight, k.bottomLeft};
            found.terrains.insert(in.begin(), in.end());
            for (const int a : in)
                for (const int b : in)
                    if (a < b) found.pairsInACell.insert({a, b});
            found.cellsOfThree += in.size() >= 3;
        }
    }
    return found;
}

}  // namespace

TEST(CornerMap, ManyTerrainSampleShowsEveryTerrainAndBorder)
{
    for (int n = 3; n <= kMostTerrains; ++n) {
        const CornerMap map = sampleCornerMap(n);
        ASSERT_EQ(map.columns, 16);
        ASSERT_EQ(map.rows, 16);
        ASSERT_EQ(map.corners.size(), 17u * 17u);
        for (const std::uint8_t t : map.corners) ASSERT_LT(t, n);
        const SampleMapProperties found = propertiesOf(map);
        EXPECT_EQ(static_cast<int>(found.terrains.size()), n) << n << " terrains";
        for (int k = 1; k < n; ++k) EXPECT_TRUE(found.pairsInACell.contains({k - 1, k})) << n << " terrains: " << k - 1 << " and " << k;
        EXPECT_GT(found.cellsOfThree, 0) << n << " terrains";
        // Fixed: the same map every time.
        EXPECT_EQ(sampleCornerMap(n).corners, map.corners);
        // Regions, not noise: many cells hold one terrain only (a random map of 8 has almost none).
        int plainCells = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const CellCorners k = cellCorners(map, c, r);
                plainCells += k.topLeft == k.topRight && k.topRight == k.bottomRight && k.bottomRight == k.bottomLeft;
            }
        EXPECT_GT(plainCells, 256 / 5) << n << " terrains";
    }
}
