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

// What ctrlDownAtPress answers for S once the script has run: 'c' and 'C' Ctrl down and up,
// 's' and 'S' the S key down and up, '.' a snapshot followed by the frame's keyWentUp for both.
bool ctrlAtPressOfS(const std::string& script)
{
    constexpr int kCtrl = 29, kS = 31;
    KeyLatches keys;
    KeyStates downNow{};
    for (const char step : script) {
        if (step == '.') {
            takeKeySnapshot(keys, downNow);
            keyWentUp(keys, kCtrl);
            keyWentUp(keys, kS);
            continue;
        }
        const int code = step == 'c' || step == 'C' ? kCtrl : kS;
        const bool down = step == 'c' || step == 's';
        downNow[static_cast<std::size_t>(code)] = down;
        if (down) noteKeyPress(keys, code);
    }
    return ctrlDownAtPress(keys, kS);
}

TEST(KeyLatches, CtrlAtAPressIsTheSnapshotThatFirstSawTheKeyDown)
{
    const struct {
        const char* script;
        bool ctrl;
    } cases[] = {
        {"c.s.C.S.", true},   // Ctrl let go first
        {"c.s.S.C.", true},
        {"cs.CS.", true},     // both in one snapshot
        {"s.c.S.", false},    // Ctrl came after S
        {"c.C.s.S.", false},
        {"cCs.S.", true},     // a Ctrl tap in the same snapshot as the press counts as down
        {"c.s.S.C.s.S.", false},  // the second press is without Ctrl
        {"s.S.c.C.", false},  // Ctrl after the release changes nothing
        {"c.C.", false},      // S never pressed
    };
    for (const auto& c : cases) EXPECT_EQ(ctrlAtPressOfS(c.script), c.ctrl) << c.script;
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
