#include <gtest/gtest.h>

#include <string>

#include "desktop/key_latches.h"

namespace {

constexpr int kKey = 60;  // F2

// Plays a script on one key as a backend sees it: 'd' a key-down message (the key down and the
// press noted), 'r' an auto-repeat key-down while held, 'u' the key-up, 'S' a snapshot of the
// active window followed by the frame's keyWentUp, 'i' a frame while the window is not active
// (no snapshot). Gives how many frames saw the key go up.
int releasesSeen(const std::string& script)
{
    KeyLatches keys;
    KeyStates downNow{};
    int releases = 0;
    for (const char step : script) {
        switch (step) {
        case 'd': case 'r':
            downNow[kKey] = true;
            noteKeyPress(keys, kKey);
            break;
        case 'u':
            downNow[kKey] = false;
            break;
        case 'S':
            takeKeySnapshot(keys, downNow);
            releases += keyWentUp(keys, kKey);
            break;
        case 'i':
            keys.haveSnapshot = false;
            releases += keyWentUp(keys, kKey);
            break;
        default:
            ADD_FAILURE() << "unknown step " << step;
        }
    }
    return releases;
}

TEST(KeyLatches, EachPressCountsOnceOnItsRelease)
{
    const struct {
        const char* what;
        const char* script;
        int releases;
    } cases[] = {
        {"a quick tap between two snapshots", "SduSSS", 1},
        {"a tap before the first snapshot", "duSS", 1},
        {"a held key", "SdSSSSuSS", 1},
        {"a held key with auto-repeat", "SdSrSrSuSS", 1},
        {"still held at the end", "SdSSS", 0},
        {"two taps, each in its own pair of snapshots", "SduSSduSS", 2},
        {"two held presses", "SdSuSdSuS", 2},
        {"two taps before one snapshot", "SduduSS", 1},
        {"down while active, up while inactive: the latch is kept", "SdSiuiiS", 1},
        {"no snapshot at all", "duiii", 0},
        {"never pressed", "SSiS", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(releasesSeen(c.script), c.releases) << c.what << ": " << c.script;
    }
}

TEST(KeyLatches, CodesOutsideTheTableAreIgnored)
{
    KeyLatches keys;
    noteKeyPress(keys, -1);  // an SDL key with no set-1 code
    noteKeyPress(keys, 256);
    takeKeySnapshot(keys, {});
    EXPECT_EQ(keys.down, KeyStates{});
    EXPECT_FALSE(keyWentUp(keys, -1));
    EXPECT_FALSE(keyWentUp(keys, 256));
}

}  // namespace
