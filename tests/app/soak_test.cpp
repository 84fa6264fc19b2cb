// Ten thousand frames of random key snapshots, focus changes and window events against a model
// of the latches written from the key rules: the loop ends where the model says, and every
// completed F2 press saves twelve files, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/driver.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using scripted::FrameInput;

constexpr int kEsc = kScanEsc, kF2 = kScanF2;
constexpr int kOtherKeys[] = {2, 28, 57, 59, 61, 88};

std::vector<FrameInput> randomFrames(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    std::vector<FrameInput> frames;
    FrameInput frame;
    const auto toggle = [&frame](int key) {
        if (!frame.keysDown.erase(key)) frame.keysDown.insert(key);
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (chance(0.04)) frame.active = !frame.active;
        if (chance(0.15)) toggle(kF2);
        if (chance(0.01)) toggle(kEsc);
        for (int key : kOtherKeys)
            if (chance(0.1)) toggle(key);
        frame.windowEvent = chance(0.003) ? WindowEvent::close
                            : chance(0.1) ? (chance(0.5) ? WindowEvent::repaint : WindowEvent::other)
                                          : WindowEvent::none;
        frames.push_back(frame);
    }
    return frames;
}

// The key rules: a latch per key set by an active frame that finds it down; an active frame
// that finds it up with the latch set is a release. Inactive frames change nothing.
struct Model {
    bool escLatched = false, f2Latched = false;
    int exports = 0;

    // Runs one frame; true when the loop ends with it.
    bool frame(const FrameInput& input)
    {
        bool quit = input.windowEvent == WindowEvent::close;
        if (!input.active) return quit;
        quit |= release(escLatched, input.keysDown.contains(kEsc));
        if (release(f2Latched, input.keysDown.contains(kF2))) ++exports;
        return quit;
    }

    static bool release(bool& latched, bool down)
    {
        const bool wentUp = latched && !down;
        latched = down;
        return wentUp;
    }
};

int foldersWithoutTwelveFiles = 0;

// Each "saved" message names a folder: it must hold the twelve files. It is removed again so
// that the names never run out.
void checkAndRemoveSavedFolder(const scripted::Message& message)
{
    if (message.title != "saved") return;
    const std::string folder = message.text.substr(message.text.find('\n') + 1);
    const auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    if (files != 12) ++foldersWithoutTwelveFiles;
    fs::remove_all(folder);
}

TEST(Soak, TenThousandRandomFramesSaveOncePerCompletedPress)
{
    fixtures::TempDir dir;
    const Picture mask = fixtures::makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    LoadedJob shown = fixtures::loadTileJob(
        {.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4), .masks = {mask, mask, {}}});
    scripted::reset();
    scripted::setFrameKeepLimit(0);
    scripted::onMessage(checkAndRemoveSavedFolder);
    foldersWithoutTwelveFiles = 0;
    Result<DrawingArea> area = openPreview();

    const std::uint32_t seed = 20261222;
    const std::vector<FrameInput> frames = randomFrames(10000, seed);
    Model model;
    std::size_t next = 0, loops = 0;
    while (next < frames.size()) {
        // The model's end of this loop; past the script the backend sends a close request in a
        // frame with every key up.
        std::size_t end = next;
        while (end < frames.size() && !model.frame(frames[end])) ++end;
        if (end == frames.size()) model.frame(FrameInput{{}, true, WindowEvent::close});
        const std::size_t before = scripted::snapshotCount();
        scripted::queueFrames({frames.begin() + static_cast<std::ptrdiff_t>(next), frames.end()});
        runFrameLoop(*area, shown, {.save = saveShownTiles, .reload = nullptr});
        ASSERT_EQ(scripted::snapshotCount() - before, end - next + 1) << "loop " << loops << ", seed " << seed;
        next = end + 1;
        ++loops;
    }

    const auto& messages = scripted::messages();
    EXPECT_GT(loops, 10u);
    EXPECT_GT(model.exports, 100);
    EXPECT_EQ(static_cast<int>(messages.size()), model.exports) << "seed " << seed;
    EXPECT_TRUE(std::all_of(messages.begin(), messages.end(), [](const auto& m) { return m.title == "saved"; }));
    EXPECT_EQ(foldersWithoutTwelveFiles, 0);
    scripted::onMessage(nullptr);
}

}  // namespace
