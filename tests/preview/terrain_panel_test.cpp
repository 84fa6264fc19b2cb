// The panel of a many-terrain job: what it shows where, and that the picture's size holds it all.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "synth/colour_keys.h"
#include "synth/corner_map.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

// Three terrains of W x H tiles, terrain 3 with masks of its own, loaded from pictures in memory.
LoadedJob threeTerrainJob(int W, int H, bool isometric)
{
    const Picture mask = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    const fixtures::TileJob tiles{.tileA = makePicture(W, H, [](int, int) { return rgb(10, 200, 10); }),
                                  .tileB = makePicture(W, H, [](int, int) { return rgb(220, 200, 120); }),
                                  .masks = {mask, mask, isometric ? mask : Picture{}},
                                  .isometric = isometric ? 1 : 0};
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    const Picture upperMask = makePicture(W, H, [](int x, int y) { return x > y ? greenKey : redKey; });
    images.merge(fixtures::imagesOf({{"c.bmp", makePicture(W, H, [](int x, int) { return rgb(20, 40 + x, 230); })},
                                     {"c0.bmp", upperMask}, {"c1.bmp", upperMask}, {"c2.bmp", upperMask}}));
    job.upperTerrains = {{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", isometric ? "c2.bmp" : ""}, .ownMasks = true}};
    job.textures = Textures::inPlace;  // as a TOML job's
    Result<LoadedJob> loaded = loadJob(job, 1, std::move(images));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

bool sameAt(const Sprite& area, const Sprite& sprite, int x, int y)
{
    for (int j = 0; j < sprite.height; ++j)
        for (int i = 0; i < sprite.width; ++i)
            if (area.row(y + j)[x + i] != sprite.row(j)[i]) return false;
    return true;
}

TEST(TerrainPanel, ShowsEveryTerrainItsMasksAndTheAtlasWithinThePicture)
{
    for (const bool isometric : {false, true}) {
        SCOPED_TRACE(isometric ? "isometric" : "square");
        const int W = isometric ? 12 : 8, H = isometric ? 6 : 8;
        const LoadedJob loaded = threeTerrainJob(W, H, isometric);
        const PictureSize size = terrainPictureSize(loaded);
        std::optional<DrawingArea> area = OpenDrawingArea(size.width, size.height);
        ASSERT_TRUE(area);
        ClearDrawingArea(*area, kClearColour);
        drawPanel(*area, loaded);
        const Sprite& picture = area->backBuffer;

        // The atlas: every cell at its place, nine a row.
        const PanelPlace atlas = terrainAtlasPlace(loaded);
        for (int cell = 0; cell < 81; ++cell)
            EXPECT_TRUE(sameAt(picture, *cellSprite(loaded, cell), atlas.x + cell % 9 * W, atlas.y + cell / 9 * H)) << cell;
        // Terrain 3's tile and its masks somewhere in the picture, left of the atlas.
        const Sources& upper = loaded.upperSources[0];
        for (const Sprite* shown : {&loaded.sources.tileA, &loaded.sources.tileB, &upper.tileB, &upper.maskSprite[0]}) {
            bool found = false;
            for (int y = 0; y + shown->height <= picture.height && !found; ++y)
                for (int x = 0; x + shown->width <= atlas.x && !found; ++x) found = sameAt(picture, *shown, x, y);
            EXPECT_TRUE(found);
        }
        // The sample map below the atlas, inside the picture.
        const PanelPlace map = terrainMapPlace(loaded);
        EXPECT_GE(map.y, atlas.y + 9 * H);
        drawSampleMap(*area, loaded);
        EXPECT_EQ(area->backBuffer.width, size.width);
        const int mapBottom = isometric ? map.y + 30 * (H / 2) + H : map.y + 15 * (H - 1) + H;
        EXPECT_LE(mapBottom, size.height);
    }
}

// Drawn into the window's 1000 x 700 area, a picture larger than it is cut at the edges.
TEST(TerrainPanel, ALargerPictureIsClippedToTheWindow)
{
    const LoadedJob loaded = threeTerrainJob(64, 64, false);
    ASSERT_GT(terrainPictureSize(loaded).width, 1000);
    std::optional<DrawingArea> area = OpenDrawingArea(1000, 700);
    ASSERT_TRUE(area);
    const Picture picture = steadyFramePicture(*area, loaded);
    EXPECT_EQ(picture.width, 1000);
    EXPECT_EQ(picture.height, 700);
}

}  // namespace
