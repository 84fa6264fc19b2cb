#pragma once
#include <array>

// Release detection shared by the keyboard backends: one latch per PC set-1 scan code.
struct KeyLatches {
    std::array<bool, 256> down{};     // the current snapshot
    std::array<bool, 256> latched{};  // seen down since it was last seen up
    bool haveSnapshot = false;        // false while the window is not active
};

// True once per press: in the first call that finds the key up after one that found it down.
// Without a snapshot it answers false and leaves the latch alone.
bool keyWentUp(KeyLatches& keys, int scanCode);
