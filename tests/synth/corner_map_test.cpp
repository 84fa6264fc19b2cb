#include "synth/corner_map.h"

#include <gtest/gtest.h>

#include "synth/corner_cells.h"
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
