/*
 * Turns one frame's key releases, held keys and mouse state into a changed view and toggles. Held
 * arrows are first folded into the releases, then keys, wheel and drag each move the same view in
 * turn. Only at the end is the view brought back into the window, so a step before that may push
 * it out. Arrow timing and the drag's state last from frame to frame in ViewControls.
 */
#include "preview/view_controls.h"

#include <algorithm>

#include "desktop/desktop.h"

namespace {

struct Released {
    bool zoomIn, zoomOut, fit, oneToOne, left, right, up, down, grid, seams;
};

Released releasedKeys(const KeyStates& released)
{
    const auto r = [&](int code) { return released[static_cast<std::size_t>(code)]; };
    return {.zoomIn = r(kScanEquals) || r(kScanKeypadPlus),
            .zoomOut = r(kScanMinus) || r(kScanKeypadMinus),
            .fit = r(kScan0),
            .oneToOne = r(kScan1),
            .left = r(kScanLeft),
            .right = r(kScanRight),
            .up = r(kScanUp),
            .down = r(kScanDown),
            .grid = r(kScanG),
            .seams = r(kScanS)};
}

}  // namespace

bool takeViewInput(ViewControls& controls, const KeyStates& released, Size canvas, Size window, std::int64_t now)
{
    Released keys = releasedKeys(released);
    // A held arrow repeats: after the delay, one more step each interval.
    const bool left = KeyIsDown(kScanLeft), right = KeyIsDown(kScanRight), up = KeyIsDown(kScanUp),
               down = KeyIsDown(kScanDown);
    // The time starts with the first arrow held and runs on while any arrow is down, even if the
    // direction changes. An arrow held from 1000 repeats at 1400 and then 1460 at the earliest; a
    // late frame gives one step and does not catch up.
    if (!(left || right || up || down)) {
        controls.arrowHeldSince = -1;
    } else if (controls.arrowHeldSince < 0) {
        controls.arrowHeldSince = now;
    } else if (now - controls.arrowHeldSince >= kArrowRepeatDelayMilliseconds &&
               now - controls.lastRepeat >= kArrowRepeatMilliseconds) {
        controls.lastRepeat = now;
        keys.left = keys.left || left;
        keys.right = keys.right || right;
        keys.up = keys.up || up;
        keys.down = keys.down || down;
    }
    const MouseSnapshot& mouse = MouseState();
    const bool shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift);
    const bool ctrl = KeyIsDown(kScanLeftCtrl) || KeyIsDown(kScanRightCtrl);
    View& v = controls.view;
    const View before = v;
    const bool gridBefore = controls.grid, seamsBefore = controls.seams;

    const int cx = window.width / 2, cy = window.height / 2;
    if (keys.zoomIn) v = zoomedAbout(v, 1, cx, cy);
    if (keys.zoomOut) v = zoomedAbout(v, -1, cx, cy);
    // Passing the difference lands on 1:1 about the centre: from step 6 it is 3 - 6 = -3.
    if (keys.oneToOne && !shift) v = zoomedAbout(v, kOneToOneStep - v.step, cx, cy);
    if (keys.fit) v = fitted(canvas, window);
    // The arrows move the view over the canvas: the picture goes the other way.
    const int stepX = std::max(1, window.width / 8), stepY = std::max(1, window.height / 8);
    // A window 800 wide moves by 100; the minimum of 1 keeps the arrows working in one under 8
    // pixels.
    if (keys.left) v.x += stepX;
    if (keys.right) v.x -= stepX;
    if (keys.up) v.y += stepY;
    if (keys.down) v.y -= stepY;
    if (keys.grid) controls.grid = !controls.grid;
    if (keys.seams) controls.seams = !controls.seams;

    if (ctrl && mouse.wheelY != 0) {
        v = zoomedAbout(v, mouse.wheelY, mouse.x, mouse.y);
    } else if (shift) {
        v.x += kWheelPanPixels * mouse.wheelY;
    } else {
        v.y += kWheelPanPixels * mouse.wheelY;
    }
    v.x -= kWheelPanPixels * mouse.wheelX;

    // A pan drag: from its press to its button's release, the picture follows the pointer. The
    // frame of the release still belongs to the drag.
    if (controls.panEnding) controls.panning = controls.panEnding = false;
    if (!controls.panning) {
        const bool middle = mouse.pressed[kMouseMiddle];
        const bool spaceLeft = mouse.pressed[kMouseLeft] && KeyIsDown(kScanSpace);
        if (middle || spaceLeft) {
            controls.panning = true;
            controls.panButton = middle ? kMouseMiddle : kMouseLeft;
            // Starting from the pointer's present place makes the first movement zero, so the
            // picture does not jump at the press.
            controls.lastX = mouse.x;
            controls.lastY = mouse.y;
        }
    }
    if (controls.panning) {
        v.x += mouse.x - controls.lastX;
        v.y += mouse.y - controls.lastY;
        controls.lastX = mouse.x;
        controls.lastY = mouse.y;
        // The flag is acted on in the next call, before a new press is looked for, so panning
        // still holds for the rest of this frame.
        if (!mouse.down[controls.panButton]) controls.panEnding = true;
    }
    // Keeping the view in the window comes before the comparison, so a pan that is stopped
    // entirely at the edge counts as no change.
    v = keptInWindow(v, canvas, window);
    return v.step != before.step || v.x != before.x || v.y != before.y || controls.grid != gridBefore ||
           controls.seams != seamsBefore;
}
