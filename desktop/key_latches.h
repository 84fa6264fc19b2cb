#pragma once
#include <array>

// By PC set-1 scan code.
using KeyStates = std::array<bool, 256>;

// Release detection shared by the keyboard backends: one latch per PC set-1 scan code.
struct KeyLatches {
    KeyStates down{};     // the current snapshot
    KeyStates latched{};  // seen down since it was last seen up
    KeyStates pressed{};  // pressed since the last snapshot (noteKeyPress)
    KeyStates ctrlAtPress{};  // either Ctrl key down in the snapshot that first saw this press
    bool haveSnapshot = false;  // false while the window is not active
};

// A key press as it arrives, between two snapshots; codes outside 0..255 are ignored.
void noteKeyPress(KeyLatches& keys, int scanCode);

// A new snapshot: a key is down in it if it is down now or was pressed since the last snapshot,
// so that a tap that went down and up between two snapshots still counts. Forgets the presses.
void takeKeySnapshot(KeyLatches& keys, const KeyStates& downNow);

// Down in the current snapshot; false without one.
bool keyIsDown(const KeyLatches& keys, int scanCode);

// True once per press: in the first call that finds the key up after one that found it down.
// Without a snapshot it answers false and leaves the latch alone.
bool keyWentUp(KeyLatches& keys, int scanCode);

// Whether either Ctrl key was down in the snapshot whose keyWentUp first found this key down, for
// the press held now or the one keyWentUp last reported released: so a Ctrl chord holds however the
// two keys come up. False for a key never seen down.
bool ctrlDownAtPress(const KeyLatches& keys, int scanCode);
