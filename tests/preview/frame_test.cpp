#include <gtest/gtest.h>

#include "image/drawing_area.h"
#include "image/sprites.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/sample_map_cells.h"
#include "synth/sources.h"
#include "synth/transition_set.h"
#include "tests/support/picture_compare.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using fixtures::TempDir;

using frame_reference::expectedFrame;
using frame_reference::withWarningStrip;
using frame_reference::isometricJob;
using frame_reference::squareJob;

LoadedJob runTwoFrames(const fixtures::TileJob& job)
{
    scripted::reset();
    LoadedJob shown = fixtures::loadTileJob(job);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames({{}, {}});
    runFrameLoop(*area, shown, {});
    return shown;
}

TEST(Frames, OpenPreviewMakesTheWindowAndABlackArea)
{
    scripted::reset();
    const Result<DrawingArea> area = openPreview();
    ASSERT_TRUE(area);
    const scripted::WindowRecord& window = scripted::window();
    EXPECT_TRUE(window.created);
    // Every space counts: the end-to-end tests find the window by this exact title.
    EXPECT_EQ(window.title, "quiltforge      |  esc.quit  |  f2.save   |");
    EXPECT_EQ(window.x * 10000 + window.y, 30 * 10000 + 30);
    EXPECT_EQ(window.innerWidth * 10000 + window.innerHeight, 1000 * 10000 + 700);
    EXPECT_EQ(window.style, 0xCF0000u);
    EXPECT_TRUE(samePicture(frame_reference::Canvas(0).picture, CaptureDrawingArea(*area), "opened"));
}

TEST(Frames, PanelAndMapPixelForPixel)
{
    TempDir dir;
    const struct {
        const char* name;
        fixtures::TileJob job;
    } cases[] = {
        {"square32", squareJob(32)},
        {"iso64x32", isometricJob(64, 32)},
        {"square8", squareJob(8)},  // tile A and B at x = -8, clipped
        {"iso33x17", isometricJob(33, 17)},
    };
    for (const auto& c : cases) {
        const LoadedJob shown = runTwoFrames(c.job);
        // Two scripted frames, then the close request that ends the loop in a third, which has
        // nothing new to show.
        ASSERT_EQ(scripted::frameCount(), 2u) << c.name;
        const auto& frames = scripted::presentedFrames();
        // The isometric fixture's tiles do not join: the seam check's warning lies over the top rows.
        EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(shown, 0), shown), frames[0], std::string(c.name) + "-first"))
            << c.name;
        EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(shown, kClearColour), shown), frames[1],
                                std::string(c.name) + "-second"))
            << c.name;
    }
}

// The corners as numbers, apart from the reference painter, and the one-pixel overlap of
// neighbouring square cells: the cell to the right is drawn last, so its first column covers
// the last column of the cell before it.
TEST(Frames, SquareMapCornersAndOverlapLandWhereTheLayoutSays)
{
    TempDir dir;
    const LoadedJob shown = runTwoFrames(squareJob(32));
    const Picture& frame = scripted::presentedFrames()[1];
    // Map cell (0, 0) is tile A at (20, 149); cell (15, 15) ends at (516, 645).
    EXPECT_EQ(frame.at(20, 149), shown.sources.gridA.at(0, 0));
    EXPECT_EQ(frame.at(20 + 15 * 31 + 31, 25 + 19 * 31 + 31), shown.sources.gridA.at(31, 31));
    EXPECT_EQ(frame.at(517, 400), kClearColour);

    const auto cellSprite = [&](int code) -> const Sprite& {
        return code == -1 ? shown.sources.tileA : code == -2 ? shown.sources.tileB : shown.cells[code];
    };
    const Sprite& left = cellSprite(SampleMap[0]);
    const Sprite& right = cellSprite(SampleMap[1]);
    int rowsChecked = 0;
    // The last row is covered in turn by the cell below.
    for (int y = 0; y < 31; ++y) {
        const Colour covering = ReadPixel(right, 0, y);
        if (covering == 0 || covering == ReadPixel(left, 31, y)) continue;  // keyed out, or the same
        EXPECT_EQ(frame.at(20 + 31, 149 + y), covering) << "row " << y;
        ++rowsChecked;
    }
    EXPECT_GT(rowsChecked, 0) << "the fixture shows no overlap";
}

}  // namespace
