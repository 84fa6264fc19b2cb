#pragma once
#include <cstdint>

#include "desktop/key_latches.h"
#include "preview/view.h"

// The view and the toggles the keys and the mouse change, with the pan drag under way.
struct ViewControls {
    View view;
    bool grid = false;   // G
    bool seams = false;  // S
    // A middle drag, or a left drag that started while Space was held, from the frame of the
    // press to the frame of the release.
    bool panning = false;
    bool panEnding = false;  // this frame's release ended it
    int panButton = 0;
    int lastX = 0, lastY = 0;  // the pointer in the last frame of the drag
    // An arrow held: since when, and when it last panned by repeating (clock milliseconds).
    std::int64_t arrowHeldSince = -1, lastRepeat = 0;
};

// An arrow held this long pans again every kArrowRepeatMilliseconds until its release (which
// pans once more, as every key acts on release).
constexpr int kArrowRepeatDelayMilliseconds = 400;
constexpr int kArrowRepeatMilliseconds = 60;

// Window pixels of one wheel step's pan.
constexpr int kWheelPanPixels = 48;

// Takes this frame's keys (on release: `released` by scan code, as KeyWentUp answered this
// frame) and the mouse and held keys from the desktop's snapshot: + and - (either
// "=" key with or without Shift, the keypad's) zoom about the window's centre, Ctrl + wheel about
// the pointer, 0 fits, 1 without Shift is 1:1, the arrows pan by an eighth of the window (and repeat while held), the
// wheel pans up and down (with Shift, or a sideways wheel, left and right), a middle drag or a
// left drag with Space held pans, G and S toggle (the loop leaves out an S pressed with Ctrl,
// which is Ctrl+S). The view stays in the window. Returns whether
// anything shown changed. Call it once a frame, after SnapshotKeys; `now` is the desktop's clock.
bool takeViewInput(ViewControls& controls, const KeyStates& released, Size canvas, Size window, std::int64_t now);

// Whether an arrow is held, so that the loop must wake for its repeats.
inline bool arrowHeld(const ViewControls& controls)
{
    return controls.arrowHeldSince >= 0;
}
