// The panel of a many-terrain job: what it shows where, that the picture's size holds it all,
// and that F2 saves the atlas the batch command writes.
#include <gtest/gtest.h>

#include <string>

#include "export/save_tiles.h"
#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "synth/colour_keys.h"
#include "synth/corner_map.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/run_program.h"

namespace {

using fixtures::makePicture;

// Three terrains of W x H tiles in the current folder, terrain 3 with masks of its own.
JobSpec threeTerrainJob(int W, int H, bool isometric)
{
    // The lower mask is red where x + 2y divides by 5 and green elsewhere: (0, 0) and (1, 2) are
    // red, (1, 0) is green. Square jobs pass an empty picture as the third mask, since only
    // isometric ones use it.
    const Picture mask = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    JobSpec job = fixtures::writeTileJob({.tileA = makePicture(W, H, [](int, int) { return rgb(10, 200, 10); }),
                                          .tileB = makePicture(W, H, [](int, int) { return rgb(220, 200, 120); }),
                                          .masks = {mask, mask, isometric ? mask : Picture{}},
                                          .isometric = isometric ? 1 : 0});
    // The green channel grows with x, so no two columns of this tile are alike and a copy shifted
    // sideways by a pixel does not match. At the widest tile used here, 64, it reaches 103.
    fixtures::writeBmp("c.bmp", makePicture(W, H, [](int x, int) { return rgb(20, 40 + x, 230); }));
    // Split along the diagonal, unlike the lower mask, so that terrain 3's mask cannot be mistaken
    // for terrain 2's.
    const Picture upperMask = makePicture(W, H, [](int x, int y) { return x > y ? greenKey : redKey; });
    for (const char* name : {"c0.bmp", "c1.bmp", "c2.bmp"}) fixtures::writeBmp(name, upperMask);
    job.upperTerrains = {{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", isometric ? "c2.bmp" : ""}, .ownMasks = true}};
    job.textures = Textures::inPlace;  // as a TOML job's
    return job;
}

// Compares pixel for pixel with no bounds check: the caller keeps the whole sprite inside the
// area.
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
        fixtures::TempDir dir;
        // The isometric tile is twice as wide as high; both sizes are small, which keeps the
        // search over the picture below short.
        const int W = isometric ? 12 : 8, H = isometric ? 6 : 8;
        const LoadedJob loaded = *loadJob(threeTerrainJob(W, H, isometric));
        const PictureSize size = terrainPictureSize(loaded);
        std::optional<DrawingArea> area = OpenDrawingArea(size.width, size.height);
        ASSERT_TRUE(area);
        ClearDrawingArea(*area, kClearColour);
        drawTerrainPanel(*area, loaded);
        const Sprite& picture = area->backBuffer;

        // The atlas: every cell at its place, nine a row.
        const PanelPlace atlas = terrainAtlasPlace(loaded);
        // Three terrains at four corners give 3 * 3 * 3 * 3 = 81 cells. Cell 40 is in column 4 of
        // row 4, so with 8 x 8 tiles it lies 32 pixels right of and below the atlas's corner.
        for (int cell = 0; cell < 81; ++cell)
            EXPECT_TRUE(sameAt(picture, *cellSprite(loaded, cell), atlas.x + cell % 9 * W, atlas.y + cell / 9 * H)) << cell;
        // Terrain 3's tile and its masks somewhere in the picture, left of the atlas.
        const Sources& upper = loaded.upperSources[0];
        for (const Sprite* shown : {&loaded.sources.tileA, &loaded.sources.tileB, &upper.tileB, &upper.maskSprite[0]}) {
            bool found = false;
            // Tries each position until one matches. The limit at atlas.x matters: a cell of the
            // atlas that shows a single terrain could otherwise pass for the tile the panel has to
            // show.
            for (int y = 0; y + shown->height <= picture.height && !found; ++y)
                for (int x = 0; x + shown->width <= atlas.x && !found; ++x) found = sameAt(picture, *shown, x, y);
            EXPECT_TRUE(found);
        }
        // The sample map below the atlas, inside the picture.
        const PanelPlace map = terrainMapPlace(loaded);
        EXPECT_GE(map.y, atlas.y + 9 * H);
        drawSampleMap(*area, loaded);
        EXPECT_EQ(area->backBuffer.width, size.width);
        // The bottom of cell (15, 15), the map's lowest. Isometric cells go down half a tile per
        // column and per row, 30 * 3 + 6 = 96 pixels here; square ones share a pixel row with
        // their neighbour, 15 * 7 + 8 = 113.
        const int mapBottom = isometric ? map.y + 30 * (H / 2) + H : map.y + 15 * (H - 1) + H;
        EXPECT_LE(mapBottom, size.height);
    }
}

// Drawn into the window's 1000 x 700 area, a picture larger than it is cut at the edges.
TEST(TerrainPanel, ALargerPictureIsClippedToTheWindow)
{
    fixtures::TempDir dir;
    const LoadedJob loaded = *loadJob(threeTerrainJob(64, 64, false));
    // Without a picture wider than the window nothing would be cut and the test would prove
    // nothing. The map alone is 15 * 63 + 64 = 1009 pixels wide.
    ASSERT_GT(terrainPictureSize(loaded).width, 1000);
    std::optional<DrawingArea> area = OpenDrawingArea(1000, 700);
    ASSERT_TRUE(area);
    const Picture picture = steadyFramePicture(*area, loaded);
    EXPECT_EQ(picture.width, 1000);
    EXPECT_EQ(picture.height, 700);
}

// The batch command's preview picture of such a set is the whole canvas, not the window's cut.
TEST(TerrainPanel, TheBatchPreviewOfALargerPictureIsTheWholeCanvas)
{
    fixtures::TempDir dir;
    // Loading the job here also puts the pictures into the folder, where the job file below names
    // them.
    const LoadedJob loaded = *loadJob(threeTerrainJob(64, 64, false));
    fixtures::writeFile("job3.quilt.toml", "shape = \"square\"\noutput = \"batch\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\n"
                                           "tile = \"b.bmp\"\nmasks = { west = \"mask0.bmp\", south_west = \"mask1.bmp\" }\n"
                                           "[[terrain]]\ntile = \"c.bmp\"\nmasks = { west = \"c0.bmp\", south_west = \"c1.bmp\" }\n");
    for (const char* name : {"preview.bmp", "preview.png"}) {
        ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--preview", name, "job3.quilt.toml"}).status, 0) << name;
        const Result<Sprite> written = LoadSpriteImage(name);
        ASSERT_TRUE(written) << name;
        std::optional<DrawingArea> canvas = OpenDrawingArea(1000, 700);
        // The canvas starts at the window's size and drawCanvas has to enlarge it; the next check
        // makes sure it did before the pictures are compared.
        ASSERT_TRUE(canvas && drawCanvas(*canvas, loaded, kClearColour));
        ASSERT_GT(canvas->backBuffer.width, 1000);
        EXPECT_TRUE(samePicture(CaptureDrawingArea(*canvas), SpritePicture(*written), "terrain-preview")) << name;
    }
}

TEST(TerrainPanel, F2SavesTheAtlasTheBatchCommandWrites)
{
    fixtures::TempDir dir;
    const JobSpec job = threeTerrainJob(8, 8, false);
    // The same job as the one built above, written as a file; a square set names two masks per
    // terrain.
    fixtures::writeFile("job3.quilt.toml", "shape = \"square\"\noutput = \"batch\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\n"
                                           "tile = \"b.bmp\"\nmasks = { west = \"mask0.bmp\", south_west = \"mask1.bmp\" }\n"
                                           "[[terrain]]\ntile = \"c.bmp\"\nmasks = { west = \"c0.bmp\", south_west = \"c1.bmp\" }\n");
    ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"job3.quilt.toml"}).status, 0);
    // Calls the save directly, without the window or a key press.
    const Result<std::string> saved = saveTiles(*loadJob(job));
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(fixtures::folderFiles(*saved).size(), 1u);
    // Compares whole files, headers included, not just pixels. The returned folder name must end
    // in a separator, as the file name is appended to it as it is.
    EXPECT_EQ(fixtures::readFile(*saved + "atlas.bmp"), fixtures::readFile("batch/atlas.bmp"));
}

}  // namespace
