/*
 * Runs scripted key and window-event frames through the real frame loop and checks when it ends
 * and how often it saves. A key acts on its release: an active frame must see it down and a later
 * active frame see it up. Each case gets its own desktop script and window, while one loaded job
 * serves them all.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/driver.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/transition_set.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using scripted::FrameInput;

constexpr int kEsc = kScanEsc, kF2 = kScanF2;
const FrameInput kUp{}, kInactive{{}, false, 0};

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
    // In the first case Esc is down in frames 1 to 3 and up in frame 4, so the loop ends after 4
    // of the 6 queued frames. Where the script never ends the loop, framesRun is one more than the
    // frames queued, for the close request that follows them: 3 queued, 4 run for the other keys.
    const std::vector<KeyCase> cases = {
        {"holding Esc does nothing until release", {{{kEsc}}, {{kEsc}}, {{kEsc}}, kUp, kUp, kUp}, 4, 0},
        {"holding F2 saves once", {{{kF2}}, {{kF2}}, {{kF2}}, kUp, kUp, {{kEsc}}, kUp}, 7, 1},
        {"two presses save twice", {{{kF2}}, kUp, {{kF2}}, kUp, {{kEsc}}, kUp}, 6, 2},
        {"released while inactive acts in the first active frame",
         {{{kEsc}}, kInactive, kInactive, kUp, kUp}, 4, 0},
        {"pressed and released while inactive does nothing",
         {kInactive, {{kEsc, kF2}, false, 0}, kInactive, kUp, kUp, kUp}, 7, 0},
        {"Esc and F2 released together: the export, then the end", {{{kEsc, kF2}}, kUp, kUp, kUp}, 2, 1},
        {"a close request ends the loop in its own frame", {kUp, {{}, true, 1}, {{}, true, 16}, kUp, kUp}, 3, 0},
        {"a close request while F2 is released still saves", {{{kF2}}, {{}, true, 16}, kUp}, 2, 1},
        {"other keys do nothing", {{{2, 59, 61}}, kUp, kUp}, 4, 0},
    };
    for (const KeyCase& c : cases) {
        // The counts below are compared as totals for one case, so the record must start empty.
        scripted::reset();
        Result<DrawingArea> area = openPreview();
        scripted::queueFrames(c.frames);
        runFrameLoop(*area, shown, {.save = saveShownTiles, .reload = nullptr});
        EXPECT_EQ(scripted::snapshotCount(), c.framesRun) << c.name;
        const auto& messages = scripted::messages();
        const auto saved = std::count_if(messages.begin(), messages.end(),
                                         [](const scripted::Message& m) { return m.title == "saved"; });
        EXPECT_EQ(saved, c.exports) << c.name;
        // With the count above, this rules out messages of any other title, such as one for a
        // failed save.
        EXPECT_EQ(messages.size(), static_cast<std::size_t>(c.exports)) << c.name;
    }
}

}  // namespace
