// The preview of an animated set: every part of the picture shows frame f of the set, the frames
// change at their durations on the scripted clock, P pauses and steps, Shift+P plays again.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/map_painting.h"
#include "preview/panel_layout.h"
#include "preview/playback.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "synth/terrain_variants.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using scripted::FrameInput;

constexpr int kStripFrames = 4;

// Frame f of tile A's strip: W x H, no symmetry, each frame its own red.
Colour stripPixel(int f, int x, int y)
{
    return rgb(40 + 50 * f, 3 * x, 5 * y + (x > y ? 40 : 0));
}

Picture tileStrip(int W, int H)
{
    return makePicture(kStripFrames * W, H, [W](int x, int y) { return stripPixel(x / W, x % W, y); });
}

// Two terrains of W x H, tile A a strip of four frames lasting `durations` (one for all of
// them, or one each); with `third`, a third terrain over them.
LoadedJob animatedJob(int W, int H, const std::vector<int>& durations, bool third = false)
{
    // Masks that cross every edge at its middle, so the tiles join.
    const auto mask = [W, H](auto greenAt) { return makePicture(W, H, [&](int x, int y) { return greenAt(x, y) ? greenKey : redKey; }); };
    const fixtures::TileJob tiles{.tileA = tileStrip(W, H),
                                  .tileB = synth_pictures::tileB(W, H),
                                  .masks = {mask([W](int x, int) { return x < W / 2; }),
                                            mask([W, H](int x, int y) { return x < W / 2 && y >= H / 2; }), {}}};
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    if (third) fixtures::addThirdTerrain(job, images, makePicture(W, H, [W](int x, int y) { return 2 * x > W + y ? greenKey : redKey; }));
    job.textures = Textures::inPlace;
    const std::size_t terrains = third ? 3 : 2;
    job.frames = {.count = kStripFrames,
                  .durationsMs = durations.size() == 1 ? std::vector<int>(kStripFrames, durations[0]) : durations,
                  .tileStrips = std::vector<int>(terrains, 1),
                  .maskStrips = std::vector<int>(terrains, 1)};
    job.frames.tileStrips[0] = kStripFrames;
    Result<LoadedJob> loaded = loadJob(job, 1, std::move(images));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

// The window at 1:1 at frame f: the panel as the layout places it at that frame, each map cell
// the picture of its tile's frame f, and the strip of the job's messages after `first`.
Picture animatedFrame(const LoadedJob& shown, int f, const std::vector<std::string>& first = {})
{
    frame_reference::Canvas canvas(kClearColour);
    const PanelLayout layout = panelLayout(shown, f);
    for (const PanelSprite& placed : layout.sprites) canvas.blit(*placed.sprite, placed.x, placed.y, false);
    const CornerMap map = sampleCornerMap(shown.set.terrains);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const FramePixel at = cellOrigin(layout.map, c, r);
            const int tile = mapCell(shown.set, map, c, r, shown.job.variants.seed);
            canvas.blit(*cellSprite(shown, frameCell(shown.set, tile, f)), at.x, at.y, true);
        }
    return frame_reference::withWarningStrip(canvas.picture, shown, first);
}

// Idle frames, then the frames that press and release the keys, one key chord after another.
std::vector<FrameInput> idle(int count)
{
    return std::vector<FrameInput>(static_cast<std::size_t>(count));
}
void tap(std::vector<FrameInput>& frames, std::set<int> keys)
{
    frames.push_back({.keysDown = std::move(keys)});
    frames.push_back({});
}

LoadedJob run(LoadedJob shown, const std::vector<FrameInput>& frames)
{
    scripted::reset();
    scripted::setFrameKeepLimit(64);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    runFrameLoop(*area, shown, {});
    return shown;
}

// The schedule of 110, 230, 40 and 370 ms from the start at 1000 (none a multiple of the 50 ms
// the loop waits at most while still): each change of frame is presented when it falls due, not
// a millisecond late, and nothing is presented between.
TEST(AnimatedPreview, FramesChangeAtTheirDurations)
{
    const std::vector<int> durations = {110, 230, 40, 370};
    const LoadedJob shown = run(animatedJob(32, 32, durations), idle(80));
    const std::vector<std::int64_t>& times = scripted::presentedTimes();
    ASSERT_GE(times.size(), 10u);
    // The first frame on black, the second on the clear colour, both at the start.
    EXPECT_EQ(times[0], 1000);
    EXPECT_EQ(times[1], 1000);
    std::int64_t due = 1000;
    for (std::size_t n = 2; n < times.size(); ++n) {
        due += durations[(n - 2) % durations.size()];
        EXPECT_EQ(times[n], due) << "presentation " << n;
    }
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    for (std::size_t n = 1; n < pictures.size(); ++n) {
        const int f = static_cast<int>((n - 1) % kStripFrames);
        ASSERT_TRUE(samePicture(animatedFrame(shown, f), pictures[n], "animated-" + std::to_string(n))) << "frame " << f;
    }
}

// Apart from the layout: tile A in the panel is its strip's frame f, and the map's water cells
// (all four corners terrain 0) change while its sand cells stay.
TEST(AnimatedPreview, PanelTileAndMapCellsShowTheFrame)
{
    const int W = 32;
    const LoadedJob shown = run(animatedJob(W, W, {150}), idle(40));
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    ASSERT_GE(pictures.size(), 1u + kStripFrames);
    const int pX = W + 4;
    const int water = cellOfKey(shown.set, {{0, 0, 0, 0}}), sand = cellOfKey(shown.set, {{1, 1, 1, 1}});
    ASSERT_TRUE(isAnimated(shown.set, water));
    ASSERT_FALSE(isAnimated(shown.set, sand));
    const MapGeometry g = mapGeometry(shown);
    const CornerMap map = sampleCornerMap(2);
    for (int f = 0; f < kStripFrames; ++f) {
        const Picture& picture = pictures[static_cast<std::size_t>(1 + f)];
        int wrong = 0;
        for (int y = 0; y < W; ++y)
            for (int x = 0; x < W; ++x) wrong += picture.at(pX - 20 + x, pX + y) != stripPixel(f, x, y);
        EXPECT_EQ(wrong, 0) << "tile A at frame " << f;
        // Every map cell of the solid keys: the water one shows its frame f, the sand one frame 0.
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const int tile = mapCell(shown.set, map, c, r, 0);
                if (tile != water && tile != sand) continue;
                const Sprite& expected = shown.cells[static_cast<std::size_t>(tile == water ? water + f : sand)];
                const FramePixel at = cellOrigin(g, c, r);
                // The cell's inside: its last row and column lie under the next cells.
                for (int y = 1; y < W - 1; ++y)
                    for (int x = 1; x < W - 1; ++x)
                        if (picture.at(at.x + x, at.y + y) != ReadPixel(expected, x, y)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "map cells at frame " << f;
    }
    EXPECT_NE(pictures[1].pixels, pictures[2].pixels);
}

// P pauses on the frame shown and the picture stays however long it waits; each P after that
// shows the next frame, wrapping; Shift+P plays on from there at the durations.
TEST(AnimatedPreview, PPausesAndStepsAndShiftPPlays)
{
    std::vector<FrameInput> frames = idle(4);  // 150 ms: frame 1 is shown
    tap(frames, {kScanP});
    for (const FrameInput& f : idle(30)) frames.push_back(f);
    for (int step = 0; step < 4; ++step) tap(frames, {kScanP});
    for (const FrameInput& f : idle(30)) frames.push_back(f);
    // P comes up while Shift is still held.
    frames.push_back({.keysDown = {kScanLeftShift, kScanP}});
    frames.push_back({.keysDown = {kScanLeftShift}});
    for (const FrameInput& f : idle(10)) frames.push_back(f);
    const LoadedJob shown = run(animatedJob(32, 32, {150}), frames);
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    const std::vector<std::int64_t>& times = scripted::presentedTimes();
    const auto paused = [](int f) {
        return "paused at frame " + std::to_string(f) + " (frames 0 to 3): P shows the next frame, Shift+P plays";
    };
    // Black, frame 0, frame 1; then the strip says it is paused at frame 1; each P the next frame.
    std::vector<Picture> expected = {animatedFrame(shown, 0), animatedFrame(shown, 1), animatedFrame(shown, 1, {paused(1)})};
    for (const int f : {2, 3, 0, 1}) expected.push_back(animatedFrame(shown, f, {paused(f)}));
    // Playing again: the strip goes, frame 2 follows 150 ms after Shift+P, then 3 and 0.
    for (const int f : {1, 2, 3, 0}) expected.push_back(animatedFrame(shown, f));
    ASSERT_EQ(pictures.size(), 1 + expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
        EXPECT_TRUE(samePicture(expected[n], pictures[n + 1], "paused-" + std::to_string(n))) << "presentation " << n + 1;
    // Nothing was presented while paused but for the steps: the 30 idle frames after the pause
    // and after the steps took more than a second each.
    EXPECT_GE(times[4] - times[3], 1000);
    EXPECT_GE(times[8] - times[7], 1000);
    EXPECT_EQ(times[9] - times[8], 150);
    EXPECT_EQ(times[10] - times[9], 150);
    EXPECT_EQ(times[11] - times[10], 150);
}

// Painting while it plays: the painted map is drawn at the frame shown, and it plays on.
TEST(AnimatedPreview, PaintingWhileItPlaysShowsThePaintedMapAtEachFrame)
{
    const int W = 32;
    const LoadedJob before = animatedJob(W, W, {150});
    // Window point at 1:1 = canvas point: the corner between map cells (7, 7) and (8, 8), given
    // the other terrain: the left button's sand over water, or the right one's water over sand.
    const int px = 20 + 8 * (W - 1), py = 25 + 4 * (W - 1) + 8 * (W - 1);
    const std::optional<CornerPlace> corner = cornerAtPoint(mapGeometry(before), sampleCornerMap(2), {px + 0.5, py + 0.5});
    ASSERT_TRUE(corner);
    const bool water = cornerAt(sampleCornerMap(2), corner->x, corner->y) == 0;
    const int button = water ? kMouseLeft : kMouseRight;
    MouseSnapshot press{.x = px, .y = py};
    press.down[button] = press.pressed[button] = true;
    MouseSnapshot release{.x = px, .y = py};
    release.released[button] = true;
    std::vector<FrameInput> frames = idle(3);
    frames.push_back({.mouse = press});
    frames.push_back({.mouse = release});
    for (const FrameInput& f : idle(30)) frames.push_back(f);
    const LoadedJob shown = run(before, frames);
    MapPainting painting = startPainting(shown);
    ASSERT_TRUE(paintAt(painting, water ? PaintButton::left : PaintButton::right, {px + 0.5, py + 0.5}));
    std::vector<Picture> painted;
    for (int f = 0; f < kStripFrames; ++f) {
        DrawingArea canvas;
        ASSERT_TRUE(drawCanvas(canvas, shown, kClearColour, &painting.map, OpenDrawingArea, f));
        painted.push_back(frame_reference::withWarningStrip(CaptureDrawingArea(canvas), shown));
    }
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    const std::vector<std::int64_t>& times = scripted::presentedTimes();
    std::set<int> seen;
    for (std::size_t n = 1; n < pictures.size(); ++n) {
        if (times[n] < 1150) continue;  // before the stroke: frame 0 unpainted
        const int f = static_cast<int>((times[n] - 1000) / 150 % kStripFrames);
        EXPECT_TRUE(samePicture(painted[static_cast<std::size_t>(f)], pictures[n], "painted-" + std::to_string(n))) << "frame " << f;
        seen.insert(f);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kStripFrames));
}

// A reload while it plays keeps the frame shown and plays on from it, its duration from the
// reload: nothing jumps back to frame 0.
TEST(AnimatedPreview, AReloadKeepsTheFrameShownAndPlaysOn)
{
    scripted::reset();
    scripted::setFrameKeepLimit(64);
    LoadedJob shown = animatedJob(32, 32, {150});
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(idle(20));
    bool reloaded = false;
    FrameLoopHooks hooks;
    hooks.reload = [&]() -> std::optional<Result<LoadedJob>> {
        // Between frame 1 (at 1150) and frame 2 (due at 1300).
        if (reloaded || scripted::now() < 1200) return std::nullopt;
        reloaded = true;
        return Result<LoadedJob>(animatedJob(32, 32, {150}));
    };
    runFrameLoop(*area, shown, hooks);
    ASSERT_TRUE(reloaded);
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    const std::vector<std::int64_t>& times = scripted::presentedTimes();
    ASSERT_GE(times.size(), 7u);
    const std::int64_t at = times[3];  // the reload's picture
    EXPECT_GE(at, 1200);
    EXPECT_LT(at, 1300);
    const int expected[] = {0, 1, 1, 2, 3, 0};
    for (std::size_t n = 1; n <= 6; ++n)
        EXPECT_TRUE(samePicture(animatedFrame(shown, expected[n - 1]), pictures[n], "reload-" + std::to_string(n))) << n;
    for (std::size_t n = 4; n <= 6; ++n) EXPECT_EQ(times[n], at + 150 * static_cast<std::int64_t>(n - 3)) << n;
}

// The pure steps of the playback, as the loop takes them.
TEST(AnimatedPreview, PlaybackSteps)
{
    TerrainSet set = cornerSet(2, 8, 8);
    set.frames = 3;
    set.frameMs = {100, 20, 300};
    Playback p = startPlayback(set, 1000);
    EXPECT_EQ(p.nextAt, 1100);
    EXPECT_EQ(millisecondsToNextFrame(p, set, 1030), 70);
    EXPECT_FALSE(advanceFrame(p, set, 1099));
    EXPECT_TRUE(advanceFrame(p, set, 1100));
    EXPECT_EQ(p.frame, 1);
    EXPECT_EQ(p.nextAt, 1120);
    // Far behind (a box was open): one frame on, its duration from now.
    EXPECT_TRUE(advanceFrame(p, set, 5000));
    EXPECT_EQ(p.frame, 2);
    EXPECT_EQ(p.nextAt, 5300);
    EXPECT_FALSE(takePlayKey(p, set, false, 5010));
    EXPECT_TRUE(p.paused);
    EXPECT_FALSE(advanceFrame(p, set, 9000));
    EXPECT_EQ(millisecondsToNextFrame(p, set, 9000), std::numeric_limits<int>::max());
    EXPECT_TRUE(takePlayKey(p, set, false, 9000));
    EXPECT_EQ(p.frame, 0);  // wraps
    EXPECT_FALSE(takePlayKey(p, set, true, 9500));
    EXPECT_FALSE(p.paused);
    EXPECT_EQ(p.nextAt, 9600);
    // A reload to a set of fewer frames keeps the frame where it has it; a still one shows frame 0.
    p.frame = 2;
    set.frames = 2;
    set.frameMs = {40, 40};
    followFrames(p, set, 10000);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(p.nextAt, 10040);
    p.paused = true;
    followFrames(p, cornerSet(2, 8, 8), 10000);
    EXPECT_EQ(p.frame, 0);
    EXPECT_FALSE(p.paused);
    EXPECT_EQ(pausedMessage(p, cornerSet(2, 8, 8)), "");
}

// P on a still job says so, changes no picture, and sleeps as long as before.
TEST(AnimatedPreview, POnAStillJobSaysThereIsNothingToPlay)
{
    std::vector<FrameInput> frames = idle(2);
    tap(frames, {kScanP});
    frames.push_back({});
    const LoadedJob shown = run(fixtures::loadTileJob(frame_reference::squareJob(32)), frames);
    const std::vector<std::string>& titles = scripted::titlesSet();
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(titles.back().find(kNoFramesMessage), std::string::npos) << titles.back();
    const std::vector<Picture>& pictures = scripted::presentedFrames();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_TRUE(samePicture(frame_reference::withWarningStrip(frame_reference::expectedFrame(shown, kClearColour), shown, {kNoFramesMessage}),
                            pictures[2], "still-p"));
}

// Three terrains: the atlas shows one frame of every key in N^2 x N^2 cells, each the key's
// cell at that frame (a key that does not move its frame 0), wherever the atlas file puts the
// frames side by side.
TEST(AnimatedPreview, AtlasShowsOneFrameOfEveryKey)
{
    const int W = 16;
    const LoadedJob shown = animatedJob(W, W, {150}, true);
    ASSERT_EQ(shown.set.frames, kStripFrames);
    const PanelPlace atlas = terrainAtlasPlace(shown);
    int moving = 0;
    for (int f = 0; f < kStripFrames; ++f) {
        DrawingArea area = *OpenDrawingArea(2000, 1200);
        drawPanel(area, shown, f);
        const Picture picture = CaptureDrawingArea(area);
        for (int key = 0; key < keyCount(shown.set); ++key) {
            const CellCorners corners = cornersOfAtlasCell(3, key);
            const int still = cellOfKey(shown.set, {corners, 0, 0}), now = cellOfKey(shown.set, {corners, 0, f});
            const bool moves = isAnimated(shown.set, still);
            moving += moves && f == 0;
            const Sprite& expected = *cellSprite(shown, moves ? now : still);
            const int x0 = atlas.x + key % 9 * W, y0 = atlas.y + key / 9 * W;
            int wrong = 0;
            for (int y = 0; y < W; ++y)
                for (int x = 0; x < W; ++x) wrong += picture.at(x0 + x, y0 + y) != ReadPixel(expected, x, y);
            EXPECT_EQ(wrong, 0) << "key " << key << " frame " << f;
        }
    }
    EXPECT_GT(moving, 0);
    EXPECT_LT(moving, keyCount(shown.set));
}

}  // namespace
