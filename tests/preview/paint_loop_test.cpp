// Painting the sample map through the frame loop: the mouse and keys of a frame reach the map, and
// the frame presented shows the painted map.
#include <gtest/gtest.h>

#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using scripted::FrameInput;

// The window pixel of corner (i, j) at 1:1: a square corner is the pixel two overlapping cells
// share, an isometric one a diamond's top point.
std::pair<int, int> cornerPixel(const LoadedJob& shown, int i, int j)
{
    const MapGeometry g = mapGeometry(shown);
    const FramePixel at = cellOrigin(g, i, j);
    return {at.x + (g.isometric ? g.W / 2 : 0), at.y};
}

// A press of the button at a window pixel, and its release in the next frame.
FrameInput click(std::pair<int, int> at, int button)
{
    FrameInput press;
    press.mouse.x = at.first;
    press.mouse.y = at.second;
    press.mouse.pressed[button] = press.mouse.down[button] = true;
    return press;
}

FrameInput releaseOf(const FrameInput& press, int button)
{
    FrameInput release = press;
    release.mouse.pressed[button] = release.mouse.down[button] = false;
    release.mouse.released[button] = true;
    return release;
}

// What the window shows at 1:1 with `map` as the sample map, the job's warnings over its top.
Picture framePainted(const LoadedJob& shown, const CornerMap& map)
{
    std::optional<DrawingArea> area = OpenDrawingArea(1000, 700);
    ClearDrawingArea(*area, kClearColour);
    drawPanel(*area, shown);
    drawCornerMap(*area, shown, map);
    return frame_reference::withWarningStrip(CaptureDrawingArea(*area), shown);
}

struct PaintRun {
    LoadedJob shown;
    Picture last;
};

PaintRun runFrames(const LoadedJob& shown, const std::vector<FrameInput>& frames, const FrameLoopHooks& hooks = {})
{
    scripted::reset();
    PaintRun run{shown, {}};
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    runFrameLoop(*area, run.shown, hooks);
    run.last = scripted::presentedFrames().back();
    return run;
}

// A corner inside the window that the fixed map has as the bottom terrain, with all four cells
// around it on the map.
std::pair<int, int> bottomCorner(const LoadedJob& shown)
{
    const CornerMap fixed = sampleCornerMap(2);
    for (int j = 1; j < 16; ++j)
        for (int i = 1; i < 16; ++i) {
            const auto [x, y] = cornerPixel(shown, i, j);
            if (cornerAt(fixed, i, j) == 0 && x > 0 && x < 1000 && y > 0 && y < 700) return {i, j};
        }
    return {-1, -1};
}

}  // namespace

// A left click gives the nearest corner the top terrain and a right click the bottom one again,
// Shift+1 makes the left button paint the bottom terrain; square and isometric alike.
TEST(PaintLoop, ClicksAndTheTerrainKeysPaintTheCornerShownInTheNextFrame)
{
    for (const fixtures::TileJob& job : {frame_reference::squareJob(32), frame_reference::isometricJob(64, 32)}) {
        fixtures::TempDir dir;
        const LoadedJob shown = fixtures::loadTileJob(job);
        const auto [i, j] = bottomCorner(shown);
        ASSERT_GE(i, 0);
        const FrameInput left = click(cornerPixel(shown, i, j), kMouseLeft);
        CornerMap painted = sampleCornerMap(2);
        setCorner(painted, i, j, 1);

        const PaintRun once = runFrames(shown, {{}, {}, left, releaseOf(left, kMouseLeft)});
        EXPECT_TRUE(samePicture(framePainted(shown, painted), once.last, "painted"));
        EXPECT_NE(framePainted(shown, sampleCornerMap(2)).pixels, once.last.pixels);

        const FrameInput right = click(cornerPixel(shown, i, j), kMouseRight);
        const PaintRun undone = runFrames(shown, {{}, {}, left, releaseOf(left, kMouseLeft), right, releaseOf(right, kMouseRight)});
        EXPECT_TRUE(samePicture(framePainted(shown, sampleCornerMap(2)), undone.last, "right click"));

        // Shift+1 chooses the bottom terrain: the left click then leaves the bottom corner as it is,
        // and R after a painted corner brings the fixed map back.
        const PaintRun chosen = runFrames(shown, {{}, {}, left, releaseOf(left, kMouseLeft), {{kScan1, kScanLeftShift}},
                                                  {{kScanLeftShift}}, {}, {{kScanR}}, {}});
        EXPECT_TRUE(samePicture(framePainted(shown, sampleCornerMap(2)), chosen.last, "restored"));
    }
}

// The painted corners stay over a reload of the same job and go with one of another tile size;
// Ctrl+S hands the painted map to the driver, S alone does not.
TEST(PaintLoop, AReloadKeepsThePaintedMapAndCtrlSSavesIt)
{
    fixtures::TempDir dir;
    // Tile B without holes: the set keeps the tile's shape and joins, so S marks nothing.
    const auto whole = [](int size) {
        fixtures::TileJob job = frame_reference::squareJob(size);
        job.tileB = synth_pictures::tileB(size, size);
        return job;
    };
    const LoadedJob shown = fixtures::loadTileJob(whole(32));
    const auto [i, j] = bottomCorner(shown);
    const FrameInput left = click(cornerPixel(shown, i, j), kMouseLeft);
    CornerMap painted = sampleCornerMap(2);
    setCorner(painted, i, j, 1);

    for (const bool sameSize : {true, false}) {
        const LoadedJob reloaded = sameSize ? shown : fixtures::loadTileJob(whole(40));
        int frame = 0;
        std::vector<CornerMap> saved;
        const FrameLoopHooks hooks{.save = nullptr,
                                   .reload = [&]() -> std::optional<Result<LoadedJob>> {
                                       if (++frame != 6) return std::nullopt;
                                       return LoadedJob{reloaded};
                                   },
                                   .saveMap = [&](const LoadedJob&, const CornerMap& map) {
                                       saved.push_back(map);
                                       return std::string{};
                                   }};
        const PaintRun run = runFrames(shown, {{}, {}, left, releaseOf(left, kMouseLeft), {{kScanS}}, {}, {},
                                               {{kScanS, kScanLeftCtrl}}, {{kScanLeftCtrl}}, {}},
                                       hooks);
        EXPECT_TRUE(samePicture(framePainted(run.shown, sameSize ? painted : sampleCornerMap(2)), run.last,
                                sameSize ? "kept" : "restored by a new size"));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].corners, (sameSize ? painted : sampleCornerMap(2)).corners);
    }
}

// A press on the message strip paints nothing: the map lies hidden under it there. Zoomed to 8:1
// about the window's middle, window row 5 (on the strip) and the row just below the strip show
// nearly the same row of the map, and a press on the latter paints its corner: left and right
// give two maps.
TEST(PaintLoop, APressOnTheMessageStripPaintsNothing)
{
    fixtures::TempDir dir;
    const LoadedJob shown = fixtures::loadTileJob(frame_reference::squareJob(32));  // tile B's holes: a warning
    const int below = frame_reference::warningStripHeight(shown) + 1;
    ASSERT_GT(below, 6);
    ASSERT_LT(below, 40);
    const auto paintedBy = [&](int y, int button) {
        std::vector<FrameInput> frames = {{}, {}};
        for (int n = 0; n < 5; ++n) frames.insert(frames.end(), {{{kScanEquals}}, {}});
        const FrameInput press = click({500, y}, button);
        frames.insert(frames.end(), {press, releaseOf(press, button), {{kScanS, kScanLeftCtrl}}, {{kScanLeftCtrl}}, {}});
        std::vector<CornerMap> saved;
        const FrameLoopHooks hooks{.saveMap = [&](const LoadedJob&, const CornerMap& map) {
            saved.push_back(map);
            return std::string{};
        }};
        runFrames(shown, frames, hooks);
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? CornerMap{} : saved[0];
    };
    const CornerMap fixed = sampleCornerMap(2);
    EXPECT_EQ(paintedBy(5, kMouseLeft).corners, fixed.corners);
    EXPECT_EQ(paintedBy(5, kMouseRight).corners, fixed.corners);
    EXPECT_NE(paintedBy(below, kMouseLeft).corners, paintedBy(below, kMouseRight).corners);
}
