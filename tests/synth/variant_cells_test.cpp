// Which variants of a set are written: a variant whose pixels are an earlier variant's of the
// same cell is written once, as that one, and every other variant is written, whichever list
// makes it differ. Each variant's pixels are made on their own here, from the job of that
// variant alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

// `mask` with some pixels inside it, away from its edges, changed to the other key.
Picture changedInside(const Picture& mask)
{
    Picture changed = mask;
    for (int y = 2; y < mask.height - 2; ++y)
        for (int x = 2; x < mask.width - 2; ++x)
            if ((x + y) % 3 == 0) {
                Colour& c = changed.pixels[static_cast<std::size_t>(y * mask.width + x)];
                c = c == greenKey ? redKey : greenKey;
            }
    return changed;
}

TEST(VariantCells, AVariantIsWrittenOnceExactlyWhenItsPixelsAreAnEarlierOnes)
{
    const struct {
        const char* name;
        bool isometric;
        bool third;  // the list is of the third terrain's masks
        int key;     // the mask key listed: west, south_west, north_west
        int varied;  // the cells written in variant 1
    } cases[] = {
        {"square, west: tiles 00 to 03", false, false, 0, 4},
        {"square, south_west: tiles 04 to 11 and the diagonals", false, false, 1, 10},
        {"isometric, west: tiles 00 to 03", true, false, 0, 4},
        {"isometric, south_west: tiles 04, 05, 08, 09 and a diagonal", true, false, 1, 5},
        {"isometric, north_west: tiles 06, 07, 10, 11 and a diagonal", true, false, 2, 5},
        // Where terrain 2 is on two corners of one side: 4 sides, each other corner 0 or 1.
        {"three terrains, the top one's west", false, true, 0, 16},
    };
    for (const auto& c : cases) {
        const int W = c.isometric ? 16 : 9, H = c.isometric ? 8 : 9;
        const Picture west = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
        const Picture corner = makePicture(W, H, [W](int x, int y) { return x * 3 < W + y ? greenKey : redKey; });
        const Picture top = makePicture(W, H, [W](int x, int y) { return x + y < W ? greenKey : redKey; });
        const fixtures::TileJob tiles{.tileA = makePicture(W, H, [](int x, int y) { return rgb(10 + x, 200, 10 + y); }),
                                      .tileB = makePicture(W, H, [](int x, int y) { return rgb(220, 7 * y, 120 + x); }),
                                      .masks = {west, corner, c.isometric ? top : Picture{}},
                                      .isometric = c.isometric ? 1 : 0};
        JobSpec job = fixtures::tileJobSpec(tiles);
        job.textures = Textures::inPlace;
        SharedImages images = fixtures::tileJobImages(tiles);
        if (c.third) fixtures::addThirdTerrain(job, images, top);
        const std::string listed = c.third ? job.upperTerrains[0].maskPath[static_cast<std::size_t>(c.key)]
                                           : job.maskPath[static_cast<std::size_t>(c.key)];
        const Picture& first = c.third ? top : tiles.masks[c.key];
        images.merge(fixtures::imagesOf({{"other.bmp", changedInside(first)}}));
        const int terrain = c.third ? 2 : 1;
        job.variants.count = 2;
        job.variants.masks.resize(static_cast<std::size_t>(terrain + 1));
        job.variants.masks[static_cast<std::size_t>(terrain)][static_cast<std::size_t>(c.key)].paths = {listed, "other.bmp"};

        std::vector<std::vector<Sprite>> cells;  // each variant's cells, made from its job alone
        for (int v = 0; v < 2; ++v) {
            Result<LoadedJob> loaded = loadJob(variantJob(job, v), 1, images);
            ASSERT_TRUE(loaded) << c.name << ": " << loaded.error;
            cells.push_back(loaded->cells);
        }
        const TerrainSet set = jobSet(job, W, H);
        const int keys = keyCount(set);
        int varied = 0;
        for (int key = 0; key < keys; ++key) {
            const std::size_t k = static_cast<std::size_t>(key);
            const bool same = cells[1][k].pixels == cells[0][k].pixels;
            EXPECT_TRUE(isWritten(set, key)) << c.name << ": cell " << key;
            EXPECT_EQ(isWritten(set, key + keys), !same) << c.name << ": cell " << key << " of variant 1";
            // Written once, it weighs as both.
            EXPECT_EQ(cellWeight(set, key), same ? 2.0 : 1.0) << c.name << ": cell " << key;
            varied += !same;
        }
        EXPECT_EQ(varied, c.varied) << c.name;
    }
}

}  // namespace
