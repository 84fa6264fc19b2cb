// A many-terrain job's panel beside the batch command: its preview picture is the whole canvas,
// and F2 saves the atlas the batch command writes.
#include <gtest/gtest.h>

#include <string>

#include "export/save_tiles.h"
#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/terrain_panel.h"
#include "synth/colour_keys.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/run_program.h"

namespace {

using fixtures::makePicture;

// Three terrains of W x H tiles in the current folder, terrain 3 with masks of its own.
JobSpec threeTerrainJob(int W, int H, bool isometric)
{
    const Picture mask = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    JobSpec job = fixtures::writeTileJob({.tileA = makePicture(W, H, [](int, int) { return rgb(10, 200, 10); }),
                                          .tileB = makePicture(W, H, [](int, int) { return rgb(220, 200, 120); }),
                                          .masks = {mask, mask, isometric ? mask : Picture{}},
                                          .isometric = isometric ? 1 : 0});
    fixtures::writeBmp("c.bmp", makePicture(W, H, [](int x, int) { return rgb(20, 40 + x, 230); }));
    const Picture upperMask = makePicture(W, H, [](int x, int y) { return x > y ? greenKey : redKey; });
    for (const char* name : {"c0.bmp", "c1.bmp", "c2.bmp"}) fixtures::writeBmp(name, upperMask);
    job.upperTerrains = {{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", isometric ? "c2.bmp" : ""}, .ownMasks = true}};
    job.textures = Textures::inPlace;  // as a TOML job's
    return job;
}

// The job of threeTerrainJob as a TOML job file, its output "batch".
void writeThreeTerrainToml()
{
    fixtures::writeFile("job3.quilt.toml", "shape = \"square\"\noutput = \"batch\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\n"
                                           "tile = \"b.bmp\"\nmasks = { west = \"mask0.bmp\", south_west = \"mask1.bmp\" }\n"
                                           "[[terrain]]\ntile = \"c.bmp\"\nmasks = { west = \"c0.bmp\", south_west = \"c1.bmp\" }\n");
}

// The batch command's preview picture of such a set is the whole canvas, not the window's cut.
TEST(TerrainPanel, TheBatchPreviewOfALargerPictureIsTheWholeCanvas)
{
    fixtures::TempDir dir;
    const LoadedJob loaded = *loadJob(threeTerrainJob(64, 64, false));
    writeThreeTerrainToml();
    for (const char* name : {"preview.bmp", "preview.png"}) {
        ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--preview", name, "job3.quilt.toml"}).status, 0) << name;
        const Result<Sprite> written = LoadSpriteImage(name);
        ASSERT_TRUE(written) << name;
        std::optional<DrawingArea> canvas = OpenDrawingArea(1000, 700);
        ASSERT_TRUE(canvas && drawCanvas(*canvas, loaded, kClearColour));
        ASSERT_GT(canvas->backBuffer.width, 1000);
        EXPECT_TRUE(samePicture(CaptureDrawingArea(*canvas), SpritePicture(*written), "terrain-preview")) << name;
    }
}

TEST(TerrainPanel, F2SavesTheAtlasTheBatchCommandWrites)
{
    fixtures::TempDir dir;
    const JobSpec job = threeTerrainJob(8, 8, false);
    writeThreeTerrainToml();
    ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"job3.quilt.toml"}).status, 0);
    const Result<std::string> saved = saveTiles(*loadJob(job));
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(fixtures::folderFiles(*saved).size(), 1u);
    EXPECT_EQ(fixtures::readFile(*saved + "atlas.bmp"), fixtures::readFile("batch/atlas.bmp"));
}

}  // namespace
