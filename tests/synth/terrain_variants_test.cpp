// The variants of a set: what each weighs, which come out as one picture, and which one each
// cell of a map takes, checked against the cells' own pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "synth/generated_masks.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"
#include "synth/starter_masks.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/synth/tile_jobs.h"

namespace {

// Three terrains of 9 x 9 tiles: terrain 1 of 2 files, terrain 2 of 3, terrain 3 of one, with
// `weights`; ragged borders, in 6 variants. With `ownBorders` terrain 3's borders differ from
// terrain 2's, so that terrain 2 may show between terrains 1 and 3 in a cell of those two;
// without, terrain 3 takes terrain 2's, which then hide terrain 2 there.
fixtures::VariedJob weightedJob(std::vector<std::vector<double>> weights, bool ownBorders)
{
    fixtures::VariedJob varied = fixtures::flatVariedJob(ownFootprint(9, 9, false), false, {2, 3, 1}, 6);
    varied.job.variants.weights = std::move(weights);
    varied.job.generatedMasks = GeneratedMasks{.style = MaskStyle::ragged, .seed = 3, .roughness = 900};
    if (ownBorders) {
        UpperTerrain& upper = varied.job.upperTerrains[0];
        upper.ownMasks = true;
        upper.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 8, .roughness = 1000, .crossing = 300};
    }
    return varied;
}

LoadedJob loaded(const fixtures::VariedJob& varied)
{
    Result<LoadedJob> job = loadJob(varied.job, 1, varied.images);
    if (!job) throw std::runtime_error(job.error);
    return std::move(*job);
}

// Which tile file of each terrain a cell's pixels show (terrain, file), from its colours.
std::set<std::pair<int, int>> filesShown(const Sprite& cell)
{
    std::set<std::pair<int, int>> shown;
    for (const std::uint32_t pixel : cell.pixels) {
        const int terrain = fixtures::terrainOfPixel(pixel);
        if (terrain >= 0) shown.insert({terrain, static_cast<int>((pixel >> 8 & 0xFF) - 30) / 11});
    }
    return shown;
}

// The cells of every key, by their pixels: a variant is written exactly when no earlier variant
// of its key has the same pixels, and else is that earlier one; the weights of a key's variants
// are the products, over the terrains whose files its pixels show, of each file's weight over
// its terrain's sum, each variant's weight added to the one written.
TEST(TerrainVariants, WeightsAreProductsOfTheFilesShownAndEqualPicturesAreWrittenOnce)
{
    const fixtures::VariedJob varied = weightedJob({{3, 1}, {6, 3, 1}, {}}, false);
    const LoadedJob job = loaded(varied);
    const TerrainSet& set = job.set;
    ASSERT_EQ(set.variants, 6);
    const int keys = keyCount(set);
    ASSERT_EQ(cellCount(set), 81 * 6);
    const std::vector<std::vector<double>> normalised = {{0.75, 0.25}, {0.6, 0.3, 0.1}, {1}};
    int once = 0;
    for (int key = 0; key < keys; ++key) {
        std::vector<double> expected(6, 0.0);
        for (int v = 0; v < 6; ++v) {
            const int cell = key + v * keys;
            const Sprite& own = job.cells[static_cast<std::size_t>(cell)];
            int same = v;
            for (int u = 0; u < v && same == v; ++u)
                if (job.cells[static_cast<std::size_t>(key + u * keys)].pixels == own.pixels) same = u;
            EXPECT_EQ(set.sameAs[static_cast<std::size_t>(cell)], key + same * keys) << "cell " << cell;
            EXPECT_EQ(isWritten(set, cell), same == v) << "cell " << cell;
            once += same != v;
            double weight = 1;
            for (const auto& [terrain, file] : filesShown(own)) weight *= normalised[static_cast<std::size_t>(terrain)][static_cast<std::size_t>(file)];
            expected[static_cast<std::size_t>(same)] += weight;
        }
        for (int v = 0; v < 6; ++v) EXPECT_NEAR(cellWeight(set, key + v * keys), expected[static_cast<std::size_t>(v)], 1e-12) << "key " << key << " variant " << v;
    }
    // Terrain 1 alone repeats every 2 variants, terrain 3 alone every one: written once each.
    EXPECT_GT(once, 0);
    EXPECT_FALSE(isWritten(set, 0 + 2 * keys));
    EXPECT_EQ(cellWeight(set, 0), 2.25);
    EXPECT_EQ(cellWeight(set, keys), 0.75);
    EXPECT_EQ(cellWeight(set, keys - 1), 6.0) << "terrain 3 all round: its one file, 6 times";
}

// A file of weight 0 is in the set, but no cell that shows it weighs more than 0, so no map
// editor places it; and every key keeps a variant to place. A cell shows a file when its pixels
// change with the file's colour. Terrain 2 shows between terrains 1 and 3 in cells of those two
// where its borders are its own, or soft: its file counts there too (it once did not: such a
// cell showed terrain 2's file of weight 0 and weighed 1).
TEST(TerrainVariants, AFileOfWeightZeroIsNeverPlaced)
{
    for (const bool soft : {false, true})
        for (const std::vector<std::vector<double>>& weights :
             {std::vector<std::vector<double>>{{1, 0}, {}, {}}, {{}, {0, 1, 0}, {}}, {{2, 1}, {1, 1, 0}, {}}}) {
            fixtures::VariedJob varied = weightedJob(weights, !soft);
            if (soft) {
                varied.job.generatedMasks->soft = 3;
                varied.job.blend = true;
            }
            SCOPED_TRACE(soft ? "soft borders of terrain 2 for both" : "hard borders of their own");
            ASSERT_EQ(variantWeightFault(varied.job), "");
            fixtures::VariedJob recoloured = varied;
            for (std::size_t t = 0; t < weights.size(); ++t)
                for (std::size_t i = 0; i < weights[t].size(); ++i)
                    if (weights[t][i] == 0) {
                        const std::string path = "t" + std::to_string(t) + "-" + std::to_string(i) + ".bmp";
                        const Sprite& tile = *varied.images.at(path).sprite;
                        recoloured.images[path].sprite = fixtures::spriteFrom(fixtures::makePicture(tile.width, tile.height, [&](int x, int y) {
                            return tile.row(y)[x] ? rgb(255, 255, 255) : 0;
                        }));
                    }
            const LoadedJob job = loaded(varied), other = loaded(recoloured);
            const TerrainSet& set = job.set;
            const int keys = keyCount(set);
            int showing = 0;
            for (int key = 0; key < keys; ++key) {
                bool placed = false;
                for (int v = 0; v < set.variants; ++v) {
                    const int cell = key + v * keys;
                    const bool shows = job.cells[static_cast<std::size_t>(cell)].pixels != other.cells[static_cast<std::size_t>(cell)].pixels;
                    showing += shows;
                    if (!isWritten(set, cell) || cellWeight(set, cell) <= 0) continue;
                    placed = true;
                    EXPECT_FALSE(shows) << "cell " << cell << " weighs " << cellWeight(set, cell) << " and shows a file of weight 0";
                }
                EXPECT_TRUE(placed) << "key " << key;
            }
            EXPECT_GT(showing, 0) << "the files of weight 0 are in the set";
        }
}

// Each cell of a map takes a variant of its own corners' key that is written and weighs more
// than 0, the same on every call; over many cells of one key, about as often as the weights
// say; another seed gives another choice for about as many cells as chance says.
TEST(TerrainVariants, AMapCellTakesAVariantOfItsKeyByWeight)
{
    const TerrainSet set = jobSet(weightedJob({{3, 1}, {6, 3, 1}, {}}, false).job, 9, 9);
    CornerMap mixed = cornerMapOf(61, 47);
    for (int y = 0; y <= mixed.rows; ++y)
        for (int x = 0; x <= mixed.columns; ++x) setCorner(mixed, x, y, (x * 7 + y * 13 + x * y) % 3);
    for (int r = 0; r < mixed.rows; ++r)
        for (int c = 0; c < mixed.columns; ++c) {
            const int cell = mapCell(set, mixed, c, r, 5);
            ASSERT_GE(cell, 0);
            const CellCorners want = cellCorners(mixed, c, r), got = cellKey(set, cell).corners;
            ASSERT_TRUE(want.topLeft == got.topLeft && want.topRight == got.topRight && want.bottomRight == got.bottomRight &&
                        want.bottomLeft == got.bottomLeft) << c << ", " << r;
            ASSERT_TRUE(isWritten(set, cell) && cellWeight(set, cell) > 0) << "cell " << cell;
            ASSERT_EQ(mapCell(set, mixed, c, r, 5), cell);
        }
    EXPECT_EQ(mapCell(set, cornerMapOf(1, 1, 3), 0, 0, 0), -1) << "a terrain the set does not have";

    // Terrain 1 all round: variant 0 (its file weighing 3) and variant 1 (1), 3 to 1.
    const CornerMap plain = cornerMapOf(120, 100);
    const int keys = keyCount(set);
    int first = 0, changed = 0;
    for (int r = 0; r < plain.rows; ++r)
        for (int c = 0; c < plain.columns; ++c) {
            const int cell = mapCell(set, plain, c, r, 0);
            ASSERT_TRUE(cell == 0 || cell == keys) << cell;
            first += cell == 0;
            changed += mapCell(set, plain, c, r, 1) != cell;
        }
    const double cells = 120.0 * 100.0;
    EXPECT_NEAR(first / cells, 0.75, 0.02);
    EXPECT_NEAR(changed / cells, 2 * 0.75 * 0.25, 0.03);
}

// A file of weight 0 is never the map's choice, whatever the seed.
TEST(TerrainVariants, AMapNeverTakesAVariantOfWeightZero)
{
    const TerrainSet set = jobSet(weightedJob({{1, 0}, {0, 1, 0}, {}}, false).job, 9, 9);
    const CornerMap map = cornerMapOf(40, 40, 1);
    std::set<int> taken;
    for (const std::uint32_t seed : {0u, 1u, 77u, 4294967295u})
        for (int r = 0; r < map.rows; ++r)
            for (int c = 0; c < map.columns; ++c) taken.insert(mapCell(set, map, c, r, seed));
    // Terrain 2 all round: only its second file weighs anything, which variants 1 and 4 take.
    EXPECT_EQ(taken, std::set<int>{atlasCellOfCorners(3, {1, 1, 1, 1}) + keyCount(set)});
}

}  // namespace
