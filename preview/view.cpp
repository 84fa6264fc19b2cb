/*
 * Maps between the pixels of a canvas and those of a window, and draws the first into the second.
 * A zoom step's up and down give the scale, and the view's x and y say where the canvas's top-left
 * pixel falls. shownSize gives the scaled size that fitting, keeping in the window and drawing
 * share. renderView clears the rows the canvas leaves uncovered, then hands the others to a row
 * writer chosen by scale. Nothing is kept between calls.
 */
#include "preview/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/pixel_format.h"

namespace {

// C++ division rounds towards zero, which would give index 0 to pixels just left of or above the
// canvas; taking one off when the signs differ makes floorDiv(-1, 4) -1.
int floorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int clampedStep(int step)
{
    return std::clamp(step, 0, static_cast<int>(kZoomSteps.size()) - 1);
}

// The window position along one axis that keeps the canvas from leaving the window.
int keptOnAxis(int at, int shown, int window)
{
    const int keep = std::min(kKeepShown, shown);
    // With 100 pixels shown in a window of 800, the position runs from -68 to 768. The max matters
    // in a tiny window, since std::clamp needs an upper bound no lower than its lower one.
    return std::clamp(at, keep - shown, std::max(window - keep, keep - shown));
}

// One window row at a step above 1:1: each canvas pixel of the row `up` times.
void upscaledRow(const std::uint32_t* from, int canvasWidth, const View& view, int up, std::uint32_t* to, int windowWidth)
{
    const int first = std::max(0, view.x), last = std::min(windowWidth, view.x + canvasWidth * up);
    for (int wx = first; wx < last;) {
        const std::uint32_t pixel = from[(wx - view.x) / up];
        // The window's edge may cut the first run: with view.x -5 and up 4, window pixel 0 shows
        // canvas pixel 1 and its run ends at 3.
        const int end = std::min(last, view.x + ((wx - view.x) / up + 1) * up);
        std::fill(to + wx, to + end, pixel);
        wx = end;
    }
}

// One window row at 1:1: the canvas row as it is, a copy where a block average of one pixel
// would cost most of a playing animation's time.
void copiedRow(const std::uint32_t* from, int canvasWidth, const View& view, std::uint32_t* to, int windowWidth)
{
    const int first = std::max(0, view.x), last = std::min(windowWidth, view.x + canvasWidth);
    // A canvas wholly beside the window gives last <= first, and a negative count would turn into
    // a huge size_t.
    if (first < last) std::memcpy(to + first, from + (first - view.x), std::size_t(last - first) * sizeof(std::uint32_t));
}

// One window row below 1:1: each pixel the rounded average of a down x down block, by channel.
void averagedRow(const Sprite& canvas, int blockTop, const View& view, int down, std::uint32_t* to, int windowWidth)
{
    const int blocks = (canvas.width + down - 1) / down;
    const int first = std::max(0, view.x), last = std::min(windowWidth, view.x + blocks);
    const int rows = std::min(down, canvas.height - blockTop);
    for (int wx = first; wx < last; ++wx) {
        // The last block may be partial: a canvas 10 wide at down 4 has 3 blocks, the third with 2
        // columns. Dividing by the pixels really summed keeps that edge from darkening.
        const int left = (wx - view.x) * down, columns = std::min(down, canvas.width - left);
        std::uint32_t sum[3] = {0, 0, 0};
        for (int y = 0; y < rows; ++y) {
            const std::uint32_t* row = canvas.row(blockTop + y) + left;
            for (int x = 0; x < columns; ++x) {
                sum[0] += row[x] & 0xFF;
                sum[1] += row[x] >> 8 & 0xFF;
                sum[2] += row[x] >> 16 & 0xFF;
            }
        }
        const std::uint32_t n = static_cast<std::uint32_t>(rows * columns);
        to[wx] = (sum[0] + n / 2) / n | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n) << 16;
    }
}

}  // namespace

Size shownSize(Size canvas, int step)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(clampedStep(step))];
    return {(canvas.width * z.up + z.down - 1) / z.down, (canvas.height * z.up + z.down - 1) / z.down};
}

View zoomedAbout(const View& view, int by, int px, int py)
{
    const ZoomStep from = kZoomSteps[static_cast<std::size_t>(clampedStep(view.step))];
    const int step = clampedStep(view.step + by);
    const ZoomStep to = kZoomSteps[static_cast<std::size_t>(step)];
    // The canvas point under (px, py), then where it must go at the new scale.
    const double cx = double(px - view.x) * from.down / from.up, cy = double(py - view.y) * from.down / from.up;
    // For a view at x 100 and 1:1, zoomed one step in about px 300, cx is 200 and x becomes 300 -
    // 400 = -100.
    return {step, static_cast<int>(std::lround(px - cx * to.up / to.down)),
            static_cast<int>(std::lround(py - cy * to.up / to.down))};
}

View fitted(Size canvas, Size window)
{
    int step = 0;
    // Step 0 means both that no fit is found yet and that no larger step fits, so the first fit
    // from the top ends the loop.
    for (int s = static_cast<int>(kZoomSteps.size()) - 1; s > 0 && step == 0; --s) {
        const Size shown = shownSize(canvas, s);
        if (shown.width <= window.width && shown.height <= window.height) step = s;
    }
    const Size shown = shownSize(canvas, step);
    return {step, (window.width - shown.width) / 2, (window.height - shown.height) / 2};
}

View keptInWindow(const View& view, Size canvas, Size window)
{
    const Size shown = shownSize(canvas, view.step);
    return {view.step, keptOnAxis(view.x, shown.width, window.width), keptOnAxis(view.y, shown.height, window.height)};
}

Point canvasPixelAt(const View& view, int wx, int wy)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(clampedStep(view.step))];
    return {floorDiv((wx - view.x) * z.down, z.up), floorDiv((wy - view.y) * z.down, z.up)};
}

double windowXOf(const View& view, double canvasX)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(clampedStep(view.step))];
    return view.x + canvasX * z.up / z.down;
}

double windowYOf(const View& view, double canvasY)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(clampedStep(view.step))];
    return view.y + canvasY * z.up / z.down;
}

void renderView(const Sprite& canvas, const View& view, Sprite& window, Colour uncovered)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(clampedStep(view.step))];
    const std::uint32_t clear = pixelFromColour(uncovered);
    const Size shown = shownSize({canvas.width, canvas.height}, view.step);
    // With both ends clamped, a canvas wholly above or below the window gives an empty range, and
    // the two fills clear every row.
    const int firstRow = std::clamp(view.y, 0, window.height), endRow = std::clamp(view.y + shown.height, 0, window.height);
    const auto fillRows = [&](int from, int to) {
        if (from < to) std::fill(window.row(from), window.row(from) + std::size_t(to - from) * window.width, clear);
    };
    fillRows(0, firstRow);
    fillRows(endRow, window.height);
    const bool sidesShow = view.x > 0 || view.x + shown.width < window.width;
    int builtFrom = -1;  // the canvas row the last built window row shows, above 1:1
    for (int wy = firstRow; wy < endRow; ++wy) {
        std::uint32_t* to = window.row(wy);
        // Window rows showing the same canvas row copy the one above, sides included. With view.y
        // -6 and up 4, rows 0 and 1 show canvas row 1, and row 2 is built anew.
        if (z.up > 1 && builtFrom == (wy - view.y) / z.up) {
            std::memcpy(to, window.row(wy - 1), std::size_t(window.width) * sizeof(std::uint32_t));
            continue;
        }
        if (sidesShow) std::fill(to, to + window.width, clear);
        if (z.up > 1) {
            builtFrom = (wy - view.y) / z.up;
            upscaledRow(canvas.row(builtFrom), canvas.width, view, z.up, to, window.width);
        } else if (z.down == 1) {
            copiedRow(canvas.row(wy - view.y), canvas.width, view, to, window.width);
        } else {
            averagedRow(canvas, (wy - view.y) * z.down, view, z.down, to, window.width);
        }
    }
}
