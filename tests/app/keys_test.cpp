/*
 * Runs the preview's frame loop on scripted key and window input and checks which frame ends it
 * and what each press sets off. A case queues its frames on the scripted desktop, calls
 * runFrameLoop, then reads back what the desktop recorded: snapshots, messages, presented
 * pictures. That record is shared between cases, so each one resets it before opening the window.
 * Esc and F2 act on release, while for S the choice between saving the map and toggling the marks
 * is made as it goes down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/driver.h"
#include "preview/frame_loop.h"
#include "preview/map_overlays.h"
#include "preview/preview_window.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using scripted::FrameInput;

constexpr int kEsc = kScanEsc, kF2 = kScanF2;
// Neither holds a key, but the window is active only in kUp, so a key held before kInactive counts
// as released at the next kUp.
const FrameInput kUp{}, kInactive{{}, false, WindowEvent::none};

struct KeyCase {
    const char* name;
    std::vector<FrameInput> frames;
    std::size_t framesRun;  // frames until the loop ends
    int exports;
};

TEST(Keys, ReleasesActOncePerPressWhileTheWindowIsActive)
{
    fixtures::TempDir dir;
    const Picture mask = makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    LoadedJob shown = fixtures::loadTileJob(
        {.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4), .masks = {mask, mask, {}}});
    // framesRun includes the frame that ends the loop: Esc held for three frames and let go in the
    // fourth gives 4. Where neither a key nor a close request ends it, the count is one more than
    // the frames queued, as with the other keys: 3 queued, 4 run.
    const std::vector<KeyCase> cases = {
        {"holding Esc does nothing until release", {{{kEsc}}, {{kEsc}}, {{kEsc}}, kUp, kUp, kUp}, 4, 0},
        {"holding F2 saves once", {{{kF2}}, {{kF2}}, {{kF2}}, kUp, kUp, {{kEsc}}, kUp}, 7, 1},
        {"two presses save twice", {{{kF2}}, kUp, {{kF2}}, kUp, {{kEsc}}, kUp}, 6, 2},
        {"released while inactive acts in the first active frame",
         {{{kEsc}}, kInactive, kInactive, kUp, kUp}, 4, 0},
        {"pressed and released while inactive does nothing",
         {kInactive, {{kEsc, kF2}, false, WindowEvent::none}, kInactive, kUp, kUp, kUp}, 7, 0},
        {"Esc and F2 released together: the export, then the end", {{{kEsc, kF2}}, kUp, kUp, kUp}, 2, 1},
        {"a close request ends the loop in its own frame", {kUp, {{}, true, WindowEvent::other}, {{}, true, WindowEvent::close}, kUp, kUp}, 3, 0},
        {"a close request while F2 is released still saves", {{{kF2}}, {{}, true, WindowEvent::close}, kUp}, 2, 1},
        {"other keys do nothing", {{{2, 59, 61}}, kUp, kUp}, 4, 0},
    };
    for (const KeyCase& c : cases) {
        scripted::reset();
        Result<DrawingArea> area = openPreview();
        scripted::queueFrames(c.frames);
        runFrameLoop(*area, shown, {.save = saveShownTiles, .reload = nullptr});
        EXPECT_EQ(scripted::snapshotCount(), c.framesRun) << c.name;
        const auto& messages = scripted::messages();
        const auto saved = std::count_if(messages.begin(), messages.end(),
                                         [](const scripted::Message& m) { return m.title == "saved"; });
        EXPECT_EQ(saved, c.exports) << c.name;
        // With the count above, this rules out a box under another title, such as one for a failed
        // save.
        EXPECT_EQ(messages.size(), static_cast<std::size_t>(c.exports)) << c.name;
    }
}

// Ctrl+S is the S press that Ctrl was down for, however the two keys come up; any other S
// press toggles the seam marks. The job's tiles do not join, so the marks show when toggled on.
TEST(Keys, CtrlSIsDecidedWhenSGoesDown)
{
    fixtures::TempDir dir;
    fixtures::TileJob job = frame_reference::squareJob(32);
    // The seams must be faulty here: with tiles that join, toggling the marks would leave no
    // kSeamColour pixels to count.
    job.masks[0] = makePicture(32, 32, [](int x, int) { return x < 8 ? greenKey : redKey; });
    const LoadedJob loaded = fixtures::loadTileJob(job);
    constexpr int S = kScanS, C = kScanLeftCtrl, RC = kScanRightCtrl;
    // Keys are not followed while the window is away. In the last case S is up in kAway and down
    // again in the next active frame, yet that is still the first press, taken with Ctrl: one save
    // and no toggle.
    const FrameInput kAway{{}, false, WindowEvent::none}, kAwayHoldingS{{S}, false, WindowEvent::none};
    const struct {
        const char* name;
        std::vector<FrameInput> frames;
        int mapSaves;
        bool marksShown;
    } cases[] = {
        {"Ctrl down, S down, Ctrl up, S up", {{{C}}, {{C, S}}, {{S}}, kUp}, 1, false},
        {"Ctrl down, S down, S up, Ctrl up", {{{C}}, {{C, S}}, {{C}}, kUp}, 1, false},
        {"both up in one frame", {{{C}}, {{C, S}}, kUp}, 1, false},
        {"both down in one frame", {{{C, S}}, {{S}}, kUp}, 1, false},
        {"the right Ctrl", {{{RC}}, {{RC, S}}, {{S}}, kUp}, 1, false},
        {"S alone", {{{S}}, kUp}, 0, true},
        {"Ctrl down and up, then S", {{{C}}, kUp, {{S}}, kUp}, 0, true},
        {"S down, then Ctrl, S up", {{{S}}, {{S, C}}, {{C}}, kUp}, 0, true},
        {"two S presses under one Ctrl", {{{C}}, {{C, S}}, {{C}}, {{C, S}}, kUp}, 2, false},
        {"Ctrl+S, then S alone", {{{C}}, {{C, S}}, {{S}}, kUp, {{S}}, kUp}, 1, true},
        {"Ctrl let go while the window was away", {{{C, S}}, kAwayHoldingS, kAway, {{S}}, kUp}, 1, false},
    };
    for (const auto& c : cases) {
        scripted::reset();
        // The last picture is read below, so the limit stays well above the eight frames that the
        // longest case queues.
        scripted::setFrameKeepLimit(100);
        Result<DrawingArea> area = openPreview();
        // Two frames without keys come first, so that every press starts from a key seen up.
        std::vector<FrameInput> frames{kUp, kUp};
        frames.insert(frames.end(), c.frames.begin(), c.frames.end());
        scripted::queueFrames(frames);
        LoadedJob shown = loaded;
        int mapSaves = 0;
        runFrameLoop(*area, shown, {.save = nullptr, .reload = nullptr, .saveMap = [&](const LoadedJob&, const CornerMap&) {
                                        ++mapSaves;
                                        return std::string{};
                                    }});
        // Needed beside the marks check: two S presses wrongly taken as toggles would cancel out
        // and leave the marks hidden as well.
        EXPECT_EQ(mapSaves, c.mapSaves) << c.name;
        const Picture& last = scripted::presentedFrames().back();
        EXPECT_EQ(std::count(last.pixels.begin(), last.pixels.end(), kSeamColour) > 0, c.marksShown) << c.name;
    }
}

}  // namespace
