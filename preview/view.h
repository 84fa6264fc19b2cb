#pragma once
#include <array>

#include "image/colour.h"
#include "image/sprites.h"

// A zoom step: each canvas pixel shown as `up` x `up` window pixels, or each window pixel the
// average of a `down` x `down` block of the canvas. One of the two is 1.
struct ZoomStep {
    int up = 1, down = 1;
};
inline constexpr std::array<ZoomStep, 9> kZoomSteps = {{{1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}}};
constexpr int kOneToOneStep = 3;

// How the window shows the canvas: the zoom step (an index into kZoomSteps) and the window
// position of the canvas's top-left pixel. Blocks below 1:1 start at that pixel.
struct View {
    int step = kOneToOneStep;
    int x = 0, y = 0;
};

struct Size {
    int width = 0, height = 0;
};

// The canvas's size in window pixels at a step (a partial block counts as a pixel).
Size shownSize(Size canvas, int step);

// The step `by` steps away (clamped to the table), keeping the canvas point under the window
// point (px, py) where it is, as far as the new step's pixels allow.
View zoomedAbout(const View& view, int by, int px, int py);

// The largest step at which the whole canvas fits in the window (the smallest step when none
// does), centred.
View fitted(Size canvas, Size window);

// Moved as far as needed to keep at least a strip of the canvas (kKeepShown window pixels, or all
// of it when it is smaller) inside the window on each axis.
constexpr int kKeepShown = 32;
View keptInWindow(const View& view, Size canvas, Size window);

// The canvas pixel that window pixel (wx, wy) shows (its block's top-left one below 1:1); it may
// lie outside the canvas.
struct Point {
    int x = 0, y = 0;
};
Point canvasPixelAt(const View& view, int wx, int wy);
// The window position of a canvas point given in canvas pixels, fractions allowed: the left edge
// of the window pixel that shows it.
double windowXOf(const View& view, double canvasX);
double windowYOf(const View& view, double canvasY);

// Fills the window with the canvas as the view shows it: blocks of nearest-neighbour pixels
// above 1:1, the per-channel rounded average of each block below it, `uncovered` elsewhere.
void renderView(const Sprite& canvas, const View& view, Sprite& window, Colour uncovered);
