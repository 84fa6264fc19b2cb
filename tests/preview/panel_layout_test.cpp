#include <gtest/gtest.h>

#include <string>

#include "image/drawing_area.h"
#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/panel_layout.h"
#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

// A job of W x H tiles whose pictures all differ, so that a sprite drawn in another's place shows;
// with `upper`, a third terrain over them, and with `variants` two tile files for it: a second
// block of cells in the atlas.
LoadedJob layoutJob(int W, int H, bool isometric, bool upper, bool variants)
{
    const Picture west = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    const Picture corner = makePicture(W, H, [W](int x, int y) { return x * 3 < W + y ? greenKey : redKey; });
    fixtures::TileJob tiles{.tileA = makePicture(W, H, [](int x, int y) { return rgb(10 + x, 200, 10 + y); }),
                            .tileB = makePicture(W, H, [](int x, int y) { return rgb(220, 7 * y, 120 + x); }),
                            .masks = {west, corner, isometric ? corner : Picture{}},
                            .isometric = isometric ? 1 : 0};
    if (!upper) return fixtures::loadTileJob(tiles);
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    fixtures::addThirdTerrain(job, images, makePicture(W, H, [](int x, int y) { return x > y ? greenKey : redKey; }));
    if (variants) {
        images.merge(fixtures::imagesOf({{"c-2.bmp", makePicture(W, H, [](int x, int y) { return rgb(90, 3 * x, 9 * y); })}}));
        job.variants.count = 2;
        job.variants.tiles = {{}, {}, {.paths = {"c.bmp", "c-2.bmp"}, .origins = {}}};
    }
    return *loadJob(job, 1, images);
}

bool drawnAt(const DrawingArea& area, const Sprite& sprite, int x, int y)
{
    for (int j = 0; j < sprite.height; ++j)
        for (int i = 0; i < sprite.width; ++i)
            if (area.backBuffer.row(y - area.originY + j)[x - area.originX + i] != sprite.row(j)[i]) return false;
    return true;
}

}  // namespace

// The layout is what drawPanel draws and what the canvas holds: every sprite it places lies
// inside canvasExtent (a small tile's tile A left of x = 0 included) and is drawn there, and
// the map's corner cells lie inside too, below every sprite (a diamond's top point is its top).
// The classic window is the layout of two terrains only.
TEST(PanelLayout, TheCanvasHoldsAndThePanelDrawsEverySpriteWhereTheLayoutPlacesIt)
{
    struct Case {
        const char* name;
        int W, H;
        bool isometric, upper, variants = false;
    };
    for (const Case& c : {Case{"square 9 x 9", 9, 9, false, false}, Case{"isometric 31 x 14", 31, 14, true, false},
                          Case{"isometric 130 x 64", 130, 64, true, false}, Case{"three terrains, square 8 x 8", 8, 8, false, true},
                          Case{"three terrains, isometric 14 x 7", 14, 7, true, true},
                          Case{"three terrains, two variants, square 7 x 7", 7, 7, false, true, true},
                          Case{"three terrains, two variants, isometric 18 x 8", 18, 8, true, true, true}}) {
        SCOPED_TRACE(c.name);
        const LoadedJob shown = layoutJob(c.W, c.H, c.isometric, c.upper, c.variants);
        const PanelLayout layout = panelLayout(shown);
        EXPECT_EQ(layout.classicWindow, !c.upper);
        // The atlas part shows both blocks of 81 cells, a cell written once as an empty slot; the
        // panel terrain 3's two tile files.
        std::size_t cells = 12;
        if (c.upper) {
            cells = 0;
            for (int n = 0; n < cellCount(shown.set); ++n) cells += isWritten(shown.set, n);
            EXPECT_GT(cells, 81u * (c.variants ? 1u : 0u));
        }
        const std::size_t tileFiles = c.variants ? 1 : 0;
        EXPECT_EQ(layout.sprites.size(), cells + tileFiles + (c.upper ? 1 + 2 * (c.isometric ? 4 : 3) : (c.isometric ? 5 : 4)));
        const CanvasExtent extent = canvasExtent(shown);
        if (c.W == 9) {
            EXPECT_LT(extent.left, 0) << "tile A lies left of x = 0";
        }
        std::optional<DrawingArea> area = OpenDrawingArea(extent.width, extent.height);
        ASSERT_TRUE(area);
        area->originX = extent.left;
        area->originY = extent.top;
        ClearDrawingArea(*area, rgb(1, 2, 3));
        drawPanel(*area, shown);
        for (const PanelSprite& placed : layout.sprites) {
            ASSERT_GE(placed.x, extent.left);
            ASSERT_GE(placed.y, extent.top);
            ASSERT_LE(placed.x + placed.sprite->width, extent.left + extent.width);
            ASSERT_LE(placed.y + placed.sprite->height, extent.top + extent.height);
            EXPECT_TRUE(drawnAt(*area, *placed.sprite, placed.x, placed.y)) << "at " << placed.x << ", " << placed.y;
            EXPECT_LE(placed.y + placed.sprite->height, cellOrigin(layout.map, 0, 0).y) << "a sprite at " << placed.x << ", " << placed.y << " under the map";
        }
        for (const auto& [column, row] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}}) {
            const FramePixel at = cellOrigin(layout.map, column, row);
            EXPECT_GE(at.x, extent.left);
            EXPECT_GE(at.y, extent.top);
            EXPECT_LE(at.x + c.W, extent.left + extent.width);
            EXPECT_LE(at.y + c.H, extent.top + extent.height);
        }
    }
}
