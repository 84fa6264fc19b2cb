#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/map_overlays.h"
#include "preview/view.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/corner_cells.h"
#include "synth/generated_masks.h"
#include "synth/sample_map_cells.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using frame_reference::expectedFrame;
using frame_reference::withWarningStrip;
using frame_reference::isometricJob;
using frame_reference::squareJob;
using scripted::FrameInput;

int floorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// What a window of w x h shows of `canvas` with its top-left pixel at window (x, y): above 1:1
// the canvas pixel each window pixel falls in, below it the per-channel rounded mean of the
// block (of its part inside the canvas), the clear colour outside.
Picture scaledView(const Picture& canvas, int x, int y, int up, int down, int w, int h)
{
    return makePicture(w, h, [&](int wx, int wy) -> Colour {
        const int cx = floorDiv((wx - x) * down, up), cy = floorDiv((wy - y) * down, up);
        if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) return kClearColour;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int by = cy; by < std::min(cy + down, canvas.height); ++by)
            for (int bx = cx; bx < std::min(cx + down, canvas.width); ++bx, ++n)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += static_cast<int>(canvas.at(bx, by) >> (8 * ch) & 0xFF);
        return rgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
    });
}

// The fixed sample map's cells as atlas cells, from the built-in map: tiles 0 to 11 as themselves,
// tile A and tile B as kTileACell and kTileBCell.
std::array<int, 256> sampleMapAtlasCells()
{
    std::array<int, 256> cells{};
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = SampleMap[i] == -1 ? kTileACell : SampleMap[i] == -2 ? kTileBCell : SampleMap[i];
    return cells;
}

// Each key pressed in one frame and released in the next, with `held` down all along.
std::vector<FrameInput> taps(const std::vector<int>& keys, std::set<int> held = {})
{
    std::vector<FrameInput> frames{{}, {}};
    for (int key : keys) {
        std::set<int> down = held;
        down.insert(key);
        frames.push_back({down});
        frames.push_back({held});
    }
    return frames;
}

struct ViewRun {
    LoadedJob shown;
    CanvasExtent extent;
    Picture canvas;  // the reference painter's, on the clear colour
    Picture last;    // the last frame presented
};

ViewRun runFrames(const fixtures::TileJob& job, const std::vector<FrameInput>& frames, const FrameLoopHooks& hooks = {})
{
    scripted::reset();
    scripted::setFrameKeepLimit(1000);
    ViewRun run{fixtures::loadTileJob(job), {}, {}, {}};
    run.extent = canvasExtent(run.shown);
    run.canvas = expectedFrame(run.shown, kClearColour, run.extent.left, run.extent.top, run.extent.width, run.extent.height);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    runFrameLoop(*area, run.shown, hooks);
    run.last = scripted::presentedFrames().back();
    return run;
}

// The window picture of the reference canvas with canvas point (0, 0) at window (x0, y0).
Picture expectedView(const ViewRun& run, int x0, int y0, int up, int down, int w = 1000, int h = 700)
{
    return scaledView(run.canvas, x0 + run.extent.left * up / down, y0 + run.extent.top * up / down, up, down, w, h);
}

// The fast view beside the plain reference, over odd canvas sizes, every step and offsets that
// put the canvas's edges inside, across and outside a small window.
TEST(View, RenderViewEqualsThePlainScalerAtEveryStep)
{
    for (const auto& [w, h] : {std::pair{7, 5}, {13, 11}, {1, 1}, {25, 4}})
        for (int step = 0; step < static_cast<int>(kZoomSteps.size()); ++step)
            for (const auto& [x, y] : {std::pair{0, 0}, {-5, 3}, {9, -7}, {22, 16}, {-40, -40}, {3, 2}}) {
                // Red, green and blue that each take other values, so a swap or a wrong mean shows.
                const Picture picture = makePicture(w, h, [](int px, int py) {
                    return rgb(px * 37 + py * 11, px * 5 + py * 71 + 3, (px ^ py) * 29 + 128);
                });
                Sprite canvas = *CreateSprite(w, h);
                for (int py = 0; py < h; ++py)
                    for (int px = 0; px < w; ++px) WritePixel(canvas, px, py, picture.at(px, py));
                Sprite window = *CreateSprite(23, 17);
                renderView(canvas, {step, x, y}, window, kClearColour);
                const ZoomStep z = kZoomSteps[static_cast<std::size_t>(step)];
                EXPECT_TRUE(samePicture(scaledView(picture, x, y, z.up, z.down, 23, 17), SpritePicture(window), "render-view"))
                    << w << " x " << h << ", step " << step << ", at " << x << ", " << y;
            }
}

TEST(View, TheCanvasHoldsThePanelAndTheWholeMapAtEveryTileSize)
{
    fixtures::TempDir dir;
    const struct {
        const char* name;
        fixtures::TileJob job;
    } cases[] = {
        {"square8", squareJob(8)},      // tile A and B left of x = 0
        {"square64", squareJob(64)},    // the map far below and right of 1000 x 700
        {"iso128x64", isometricJob(128, 64)},  // the diamond far left of x = 0
        {"iso33x17", isometricJob(33, 17)},
    };
    for (const auto& c : cases) {
        const LoadedJob shown = fixtures::loadTileJob(c.job);
        const CanvasExtent e = canvasExtent(shown);
        // Painted over a much larger part of the plane, nothing lies outside the extent.
        const int L = -3000, T = -1000;
        const Picture plane = expectedFrame(shown, kClearColour, L, T, 8000, 5000);
        int outside = 0;
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x) {
                const int px = x + L, py = y + T;
                const bool in = px >= e.left && py >= e.top && px < e.left + e.width && py < e.top + e.height;
                if (!in && plane.at(x, y) != kClearColour) ++outside;
            }
        EXPECT_EQ(outside, 0) << c.name;
        EXPECT_LE(e.left, 0) << c.name;
        EXPECT_LE(e.top, 0) << c.name;
        EXPECT_GE(e.left + e.width, 1000) << c.name;
        EXPECT_GE(e.top + e.height, 700) << c.name;
        EXPECT_EQ(e.left % 12, 0) << c.name;
        EXPECT_EQ(e.top % 12, 0) << c.name;
    }
}

struct ZoomCase {
    const char* name;
    std::vector<FrameInput> frames;
    int up, down;
    int x0, y0;  // where canvas point (0, 0) lands in the window
};

TEST(View, ZoomStepsShowTheCanvasScaledExactlyAboutTheWindowsCentre)
{
    fixtures::TempDir dir;
    const int shift = kScanLeftShift;
    const std::vector<ZoomCase> cases = {
        {"+", taps({kScanEquals}), 2, 1, 500 - 1000, 350 - 700},
        {"Shift and =, then the keypad's +", taps({kScanEquals, kScanKeypadPlus}, {shift}), 3, 1, 500 - 1500, 350 - 1050},
        {"+ five times and more stops at 8", taps({kScanEquals, kScanEquals, kScanEquals, kScanEquals, kScanEquals, kScanEquals}),
         8, 1, 500 - 4000, 350 - 2800},
        {"-", taps({kScanMinus}), 1, 2, 250, 175},
        {"- and the keypad's -", taps({kScanMinus, kScanKeypadMinus}), 1, 3, 333, 233},
        // At 1/3 window row 350 shows canvas row (350 - 233) * 3 = 351, which 1/4 keeps there.
        {"- four times stops at 1/4", taps({kScanMinus, kScanMinus, kScanMinus, kScanMinus}), 1, 4, 375, 262},
        {"+ then -", taps({kScanEquals, kScanMinus}), 1, 1, 0, 0},
        {"1 is 1:1 again", taps({kScanEquals, kScanEquals, kScan1}), 1, 1, 0, 0},
        {"Shift+1 is not", [&] {
             std::vector<FrameInput> f = taps({kScanEquals});
             f.push_back({{kScan1, shift}});
             f.push_back({{shift}});
             return f;
         }(), 2, 1, -500, -350},
    };
    for (const ZoomCase& c : cases) {
        const ViewRun run = runFrames(squareJob(64), c.frames);
        EXPECT_TRUE(samePicture(withWarningStrip(expectedView(run, c.x0, c.y0, c.up, c.down), run.shown), run.last, std::string("zoom ") + c.name)) << c.name;
    }
}

TEST(View, FitTakesTheLargestStepAtWhichTheWholeCanvasFitsCentred)
{
    fixtures::TempDir dir;
    const struct {
        const char* name;
        fixtures::TileJob job;
        std::vector<FrameInput> frames;
        int up, down;
    } cases[] = {
        {"square64 from 1:1", squareJob(64), taps({kScan0}), 1, 2},
        {"square64 from 8x", squareJob(64), taps({kScanEquals, kScanEquals, kScanEquals, kScanEquals, kScanEquals, kScan0}), 1, 2},
        {"iso64x32", isometricJob(64, 32), taps({kScanMinus, kScanMinus, kScan0}), 1, 2},
        {"square8: tile A left of x = 0", squareJob(8), taps({kScan0}), 1, 2},
        {"square32: 1000 x 700 fits at 1:1", squareJob(32), taps({kScanEquals, kScan0}), 1, 1},
        {"iso128x64", isometricJob(128, 64), taps({kScan0}), 1, 3},
    };
    for (const auto& c : cases) {
        const ViewRun run = runFrames(c.job, c.frames);
        const int w = (run.extent.width * c.up + c.down - 1) / c.down, h = (run.extent.height * c.up + c.down - 1) / c.down;
        ASSERT_LE(w, 1000) << c.name;
        ASSERT_LE(h, 700) << c.name;
        // The next step up would not fit.
        ASSERT_EQ(c.up, 1) << "cases at 1:1 or below only";
        const int nextUp = c.down > 1 ? 1 : 2, nextDown = c.down > 1 ? c.down - 1 : 1;
        EXPECT_TRUE((run.extent.width * nextUp + nextDown - 1) / nextDown > 1000 ||
                    (run.extent.height * nextUp + nextDown - 1) / nextDown > 700)
            << c.name;
        const Picture expected = scaledView(run.canvas, (1000 - w) / 2, (700 - h) / 2, c.up, c.down, 1000, 700);
        EXPECT_TRUE(samePicture(withWarningStrip(expected, run.shown), run.last, std::string("fit ") + c.name)) << c.name;
    }
}

TEST(View, AResizeShowsMoreOrLessOfTheCanvasAtTheSameScale)
{
    fixtures::TempDir dir;
    const struct {
        const char* name;
        std::vector<FrameInput> before;
        ClientSize size;
        int up, down, x0, y0;
    } cases[] = {
        {"1:1 to 1500 x 1050", {{}, {}}, {1500, 1050}, 1, 1, 0, 0},
        {"2x to 1500 x 1050", taps({kScanEquals}), {1500, 1050}, 2, 1, -500, -350},
        {"1/2 to 400 x 300", taps({kScanMinus}), {400, 300}, 1, 2, 250, 175},
    };
    for (const auto& c : cases) {
        std::vector<FrameInput> frames = c.before;
        FrameInput resized;
        resized.clientSize = c.size;
        frames.push_back(resized);
        const ViewRun run = runFrames(squareJob(64), frames);
        EXPECT_TRUE(samePicture(withWarningStrip(expectedView(run, c.x0, c.y0, c.up, c.down, c.size.width, c.size.height), run.shown), run.last,
                                std::string("resize ") + c.name))
            << c.name;
    }
}

MouseSnapshot mouseAt(int x, int y, int button = -1, bool down = false, bool pressed = false, bool released = false)
{
    MouseSnapshot m{.x = x, .y = y};
    if (button >= 0) {
        m.down[button] = down;
        m.pressed[button] = pressed;
        m.released[button] = released;
    }
    return m;
}

// A drag with `button` from (100, 100) to (60, 80) over three frames, keys `held` down.
std::vector<FrameInput> drag(int button, std::set<int> held = {})
{
    return {{}, {}, {held, true, WindowEvent::none, mouseAt(100, 100, button, true, true)}, {held, true, WindowEvent::none, mouseAt(70, 90, button, true)},
            {held, true, WindowEvent::none, mouseAt(60, 80, button, false, false, true)}, {held}};
}

FrameInput wheel(int steps, std::set<int> held = {}, int x = 500, int y = 350)
{
    FrameInput frame{held, true, WindowEvent::none, mouseAt(x, y)};
    frame.mouse.wheelY = steps;
    return frame;
}

TEST(View, ArrowsWheelAndDragsPanAndTheCanvasStaysInTheWindow)
{
    fixtures::TempDir dir;
    const auto withFrames = [](std::vector<FrameInput> frames) {
        frames.insert(frames.begin(), {FrameInput{}, FrameInput{}});
        return frames;
    };
    const std::vector<ZoomCase> cases = {
        {"right arrow", taps({kScanRight}), 1, 1, -125, 0},
        {"left arrow", taps({kScanLeft}), 1, 1, 125, 0},
        {"down and up, down", taps({kScanDown, kScanUp, kScanDown}), 1, 1, 0, -87},
        {"middle drag", drag(kMouseMiddle), 1, 1, -40, -20},
        {"left drag with Space", drag(kMouseLeft, {kScanSpace}), 1, 1, -40, -20},
        {"left drag alone", drag(kMouseLeft), 1, 1, 0, 0},
        {"right drag with Space", drag(kMouseRight, {kScanSpace}), 1, 1, 0, 0},
        {"wheel towards the user", withFrames({wheel(-2)}), 1, 1, 0, -96},
        {"Shift + wheel", withFrames({wheel(-1, {kScanLeftShift})}), 1, 1, -48, 0},
        {"Ctrl + wheel zooms about the pointer", withFrames({wheel(1, {kScanLeftCtrl}, 200, 100)}), 2, 1, -200, -100},
        {"Ctrl + wheel out and in", withFrames({wheel(-1, {kScanRightCtrl}, 300, 100), wheel(1, {kScanLeftCtrl}, 300, 100)}),
         1, 1, 0, 0},
        {"right arrow held: after 400 ms, one more step every 60 ms, and one at the release",
         [] {
             // While an arrow is held each frame waits 60 ms on the scripted clock: held from
             // frame 3 (at 0 ms), frames 10 (420 ms) to 14 repeat, and the release steps once.
             std::vector<FrameInput> f{{}, {}};
             for (int i = 0; i < 12; ++i) f.push_back({{kScanRight}});
             f.push_back({});
             return f;
         }(),
         1, 1, -125 * 6, 0},
        {"far left stops with 32 pixels shown", taps(std::vector<int>(12, kScanLeft)), 1, 1, 1000 - 32, 0},
        {"far up stops with 32 pixels shown", withFrames({wheel(40)}), 1, 1, 0, 700 - 32},
    };
    for (const ZoomCase& c : cases) {
        const ViewRun run = runFrames(squareJob(64), c.frames);
        EXPECT_TRUE(samePicture(withWarningStrip(expectedView(run, c.x0, c.y0, c.up, c.down), run.shown), run.last, std::string("pan ") + c.name)) << c.name;
    }
}

TEST(View, TheCanvasHookSeesThePointerInCanvasPixelsButNoPanDrag)
{
    fixtures::TempDir dir;
    std::vector<CanvasInput> seen;
    const FrameLoopHooks hooks{.save = nullptr, .reload = nullptr, .canvasInput = [&](const CanvasInput& input, LoadedJob&) {
        seen.push_back(input);
        return false;
    }};
    // At 2x about the centre, canvas point (500, 350) covers window pixels 500 and 501.
    std::vector<FrameInput> frames = taps({kScanEquals});
    for (const auto& [x, y] : {std::pair{500, 350}, {501, 351}, {0, 0}, {-3, 1}}) frames.push_back({{}, true, WindowEvent::none, mouseAt(x, y)});
    seen.clear();
    runFrames(squareJob(64), frames, hooks);
    ASSERT_GE(seen.size(), 4u);
    const std::vector<std::pair<int, int>> expected = {{500, 350}, {500, 350}, {250, 175}, {248, 175}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CanvasInput& input = seen[seen.size() - 4 - 1 + i];
        EXPECT_EQ(std::pair(input.x, input.y), expected[i]) << i;
    }

    // Released keys reach the hook once per press, as the view sees them too (Shift+1 is not 1:1).
    seen.clear();
    const ViewRun shifted = runFrames(squareJob(64), [] {
        std::vector<FrameInput> f = taps({kScanEquals});
        for (int i = 0; i < 2; ++i) {
            f.push_back({{kScan1, kScanLeftShift}});
            f.push_back({{kScanLeftShift}});
        }
        return f;
    }(), hooks);
    const auto ones = std::count_if(seen.begin(), seen.end(), [](const CanvasInput& i) { return i.released[kScan1] && i.shift; });
    EXPECT_EQ(ones, 2);
    EXPECT_TRUE(samePicture(withWarningStrip(expectedView(shifted, -500, -350, 2, 1), shifted.shown), shifted.last, "shift-1"));

    // A pan drag is the view's: none of its frames reach the hook. A plain left drag does, with
    // its press and its release.
    for (const bool space : {true, false}) {
        seen.clear();
        runFrames(squareJob(64), drag(kMouseLeft, space ? std::set<int>{kScanSpace} : std::set<int>{}), hooks);
        const auto pressed = std::count_if(seen.begin(), seen.end(), [](const CanvasInput& i) { return i.mouse.pressed[kMouseLeft]; });
        const auto released = std::count_if(seen.begin(), seen.end(), [](const CanvasInput& i) { return i.mouse.released[kMouseLeft]; });
        const auto down = std::count_if(seen.begin(), seen.end(), [](const CanvasInput& i) { return i.mouse.down[kMouseLeft]; });
        EXPECT_EQ(pressed + released + down, space ? 0 : 1 + 1 + 2) << "Space " << space;
    }
}

TEST(View, ACanvasChangeTheHookReportsIsDrawnAndShownInTheSameFrame)
{
    fixtures::TempDir dir;
    int calls = 0;
    const FrameLoopHooks hooks{.save = nullptr, .reload = nullptr, .canvasInput = [&](const CanvasInput&, LoadedJob& shown) {
        // The fourth frame paints tile A over tile B in the panel and on the map.
        if (++calls != 4) return false;
        shown.sources.tileB = shown.sources.tileA;
        shown.cells[kTileBCell] = shown.sources.tileA;
        return true;
    }};
    const ViewRun run = runFrames(squareJob(32), {{}, {}, {}, {}, {}}, hooks);
    ASSERT_EQ(scripted::frameCount(), 3u);
    EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(run.shown, kClearColour), run.shown), run.last, "canvas-hook"));

    // A change the hook does not report is not drawn: a zoom shows the canvas as it was.
    fixtures::TileJob job = squareJob(32);
    const ViewRun before = runFrames(job, {{}, {}});
    calls = 0;
    const FrameLoopHooks silent{.save = nullptr, .reload = nullptr, .canvasInput = [&](const CanvasInput&, LoadedJob& shown) {
        if (++calls == 3) shown.sources.tileB = shown.sources.tileA;
        return false;
    }};
    const ViewRun zoomed = runFrames(job, taps({kScanEquals}), silent);
    EXPECT_TRUE(samePicture(withWarningStrip(scaledView(before.canvas, -500, -350, 2, 1, 1000, 700), zoomed.shown), zoomed.last, "canvas-kept"));
}

TEST(View, AReloadToAnotherSizeKeepsTheZoomAndCanvasPointZeroWhereTheyWere)
{
    fixtures::TempDir dir;
    // From square 64 x 64 tiles to isometric 128 x 64 ones, whose canvas reaches far left.
    const LoadedJob bigger = fixtures::loadTileJob(isometricJob(128, 64));
    int frame = 0;
    const FrameLoopHooks hooks{.save = nullptr, .reload = [&]() -> std::optional<Result<LoadedJob>> {
        if (++frame != 5) return std::nullopt;
        return LoadedJob{bigger};
    }};
    std::vector<FrameInput> frames = taps({kScanEquals});
    frames.push_back({});
    const ViewRun run = runFrames(squareJob(64), frames, hooks);
    const CanvasExtent e = canvasExtent(bigger);
    ASSERT_LT(e.left, 0) << "the square canvas starts at x = 0: the corner must move";
    const Picture canvas = expectedFrame(bigger, kClearColour, e.left, e.top, e.width, e.height);
    EXPECT_TRUE(samePicture(withWarningStrip(scaledView(canvas, -500 + 2 * e.left, -350 + 2 * e.top, 2, 1, 1000, 700), bigger),
                            run.last, "reloaded"));
}

TEST(View, TheGridIsOnePixelOnTheCellBordersAtEveryZoom)
{
    fixtures::TempDir dir;
    for (const std::vector<int>& keys : {std::vector<int>{kScanG}, {kScanEquals, kScanEquals, kScanG}, {kScanMinus, kScanG}}) {
        const ViewRun withGrid = runFrames(squareJob(32), taps(keys));
        std::vector<int> without = keys;
        without.pop_back();
        const ViewRun plain = runFrames(squareJob(32), taps(without));
        const int up = keys.size() == 3 ? 3 : 1, down = keys[0] == kScanMinus ? 2 : 1;
        const double x0 = 500 - 500.0 * up / down, y0 = 350 - 350.0 * up / down;
        // The window column of canvas column x, and the row of canvas row y.
        const auto wx = [&](int x) { return static_cast<int>(std::floor(x0 + x * double(up) / down)); };
        const auto wy = [&](int y) { return static_cast<int>(std::floor(y0 + y * double(up) / down)); };
        int differing = 0, onLines = 0;
        // Below the warning strip, which lies over the grid's top rows.
        for (int y = frame_reference::warningStripHeight(withGrid.shown); y < 700; ++y)
            for (int x = 0; x < 1000; ++x) {
                bool line = false;
                for (int i = 0; i <= 16; ++i) {
                    const bool inRows = y >= wy(25 + 4 * 31) && y <= wy(25 + 20 * 31);
                    const bool inColumns = x >= wx(20) && x <= wx(20 + 16 * 31);
                    line = line || (x == wx(20 + i * 31) && inRows) || (y == wy(25 + (i + 4) * 31) && inColumns);
                }
                if (line) {
                    ++onLines;
                    EXPECT_EQ(withGrid.last.at(x, y), kGridColour) << x << ", " << y;
                } else if (withGrid.last.at(x, y) != plain.last.at(x, y)) {
                    ++differing;
                }
            }
        EXPECT_EQ(differing, 0) << "keys " << keys.size();
        EXPECT_GT(onLines, 0);
    }
    // Isometric: every corner of the diamonds in the window is on the grid, and G again takes it away.
    const ViewRun iso = runFrames(isometricJob(64, 32), taps({kScanG}));
    for (int r = 0; r <= 16; ++r)
        for (int c = 0; c <= 16; ++c) {
            const int x = 250 + (c - r) * 32 + 32, y = 144 + (c + r) * 16;
            if (x < 1000 && x >= 0 && y < 700) {
                EXPECT_EQ(iso.last.at(x, y), kGridColour) << r << " " << c;
            }
        }
    const ViewRun off = runFrames(isometricJob(64, 32), taps({kScanG, kScanG}));
    EXPECT_TRUE(samePicture(off.canvas.width > 0 ? withWarningStrip(expectedFrame(off.shown, kClearColour), off.shown) : Picture{},
                            off.last, "grid-off"));
}

TEST(View, SeamMarksShowOnlyWhereTheTilesDoNotJoin)
{
    fixtures::TempDir dir;
    const auto marks = [](const Picture& p) { return std::count(p.pixels.begin(), p.pixels.end(), kSeamColour); };
    // Tile B without holes, so that every cell keeps the tile's shape.
    fixtures::TileJob whole = squareJob(32);
    whole.tileB = synth_pictures::tileB(32, 32);
    // Mask 0's border a quarter of the way across: its crossings are not at the middle.
    fixtures::TileJob bad = whole;
    bad.masks[0] = makePicture(32, 32, [](int x, int) { return x < 8 ? greenKey : redKey; });
    const ViewRun joining = runFrames(whole, taps({kScanS}));
    const ViewRun notJoining = runFrames(bad, taps({kScanS}));
    const ViewRun toggledOff = runFrames(bad, taps({kScanS, kScanS}));
    EXPECT_EQ(marks(joining.last), 0);
    EXPECT_GT(marks(notJoining.last), 0);
    EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(toggledOff.shown, kClearColour), toggledOff.shown), toggledOff.last,
                            "seams-off"));
    // Each mark lies on an edge the seam check names: the marked edges are the ones it gives.
    const std::vector<MapEdge> edges =
        seamEdges(checkSeams(notJoining.shown.job, notJoining.shown.sources), sampleMapAtlasCells());
    ASSERT_FALSE(edges.empty());
    for (const MapEdge& e : edges) {
        // The middle of the edge, on its shared pixel line.
        const int x = e.south ? 20 + e.column * 31 + 15 : 20 + (e.column + 1) * 31;
        const int y = e.south ? 25 + (e.row + 5) * 31 : 25 + (e.row + 4) * 31 + 15;
        EXPECT_EQ(notJoining.last.at(x, y), kSeamColour) << e.row << " " << e.column << " " << e.south;
    }
}

}  // namespace

namespace {

// Diamonds that leave their last row empty, as the bundled ones: the straight masks, tile A cut
// to their shape and tile B too, with black pixels inside it.
fixtures::TileJob cutIsometricJob(int W, int H)
{
    fixtures::TileJob job = isometricJob(W, H);
    for (int layer = 0; layer < 3; ++layer) {
        const std::vector<Colour> mask = generatedMaskColours({}, layer, ownFootprint(W, H, true, DiamondRows::lastEmpty), true);
        job.masks[static_cast<std::size_t>(layer)] = makePicture(W, H, [&](int x, int y) { return mask[static_cast<std::size_t>(y * W + x)]; });
    }
    const auto cut = [&](const Picture& p) { return makePicture(W, H, [&](int x, int y) { return job.masks[0].at(x, y) == 0 ? 0 : p.at(x, y); }); };
    job.tileA = cut(job.tileA);
    job.tileB = cut(job.tileB);
    return job;
}

// The marks of a cell that misses the tile's shape are its pixels that do, where the map draws
// them, at every zoom: a block of window pixels above 1:1, and below it a window pixel wherever
// its block holds one. Here every cell covers the shape but for the pixels it leaves empty, black
// in the picture the map keys out: tile B's black pixels.
TEST(View, SeamMarksShowThePixelsACellLeavesEmpty)
{
    fixtures::TempDir dir;
    for (const fixtures::TileJob& job : {squareJob(32), cutIsometricJob(64, 32)}) {
        const std::string shape = job.isometric != 0 ? "isometric" : "square";
        const ViewRun off = runFrames(job, taps({kScanS, kScanS}));
        EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(off.shown, kClearColour), off.shown), off.last, "shape-marks-off")) << shape;
        // The map pixels that miss, by their place in the frame at 1:1.
        std::set<std::pair<int, int>> missing;
        const MapGeometry g = mapGeometry(off.shown);
        const std::array<int, 256> cells = sampleMapAtlasCells();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const Sprite& cell = *cellSprite(off.shown, cells[static_cast<std::size_t>(16 * r + c)]);
                const FramePixel at = cellOrigin(g, c, r);
                for (int y = 0; y < g.H; ++y)
                    for (int x = 0; x < g.W; ++x)
                        if (job.tileA.at(x, y) != 0 && cell.row(y)[x] == 0) missing.insert({at.x + x, at.y + y});
            }
        // Zoomed about the window's middle, (500, 350): window pixel w shows frame pixels from
        // (w - 500) * down / up + 500 on, `down` of them.
        const struct {
            const char* zoom;
            std::vector<FrameInput> frames;
            int up, down;
        } zooms[] = {{"1:1", taps({kScanS}), 1, 1}, {"2:1", taps({kScanEquals, kScanS}), 2, 1}, {"1:2", taps({kScanMinus, kScanS}), 1, 2}};
        for (const auto& z : zooms) {
            const ViewRun on = runFrames(job, z.frames);
            int marked = 0, wrong = 0;
            // Below the warning strip, which lies over the map's top rows.
            for (int y = frame_reference::warningStripHeight(on.shown); y < 700; ++y)
                for (int x = 0; x < 1000; ++x) {
                    const int fx = floorDiv((x - 500) * z.down, z.up) + 500, fy = floorDiv((y - 350) * z.down, z.up) + 350;
                    bool expected = false;
                    for (int by = 0; by < z.down; ++by)
                        for (int bx = 0; bx < z.down; ++bx) expected = expected || missing.count({fx + bx, fy + by}) > 0;
                    const bool mark = on.last.at(x, y) == kSeamColour;
                    marked += mark;
                    if (mark != expected && wrong++ == 0)
                        ADD_FAILURE() << shape << " at " << z.zoom << ": first wrong mark at " << x << ", " << y << (mark ? ": marked" : ": not marked");
                }
            EXPECT_GT(marked, 0) << shape << " at " << z.zoom;
            EXPECT_EQ(wrong, 0) << shape << " at " << z.zoom;
        }
    }
}

}  // namespace
