#include "preview/canvas.h"

#include <algorithm>

#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"

namespace {

struct Bounds {
    int left, top, right, bottom;  // right and bottom one past the last pixel
    void add(int x, int y, int w, int h)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
    void add(const Sprite& sprite, int x, int y) { add(x, y, sprite.width, sprite.height); }
};

int alignDown(int value)
{
    const int r = value % kCanvasAlignment;
    return r < 0 ? value - r - kCanvasAlignment : value - r;
}

}  // namespace

CanvasExtent canvasExtent(const LoadedJob& shown)
{
    const Sources& s = shown.sources;
    const int W = s.W, H = s.H;
    Bounds b{0, 0, kPreviewWidth, kPreviewHeight};
    // The panel, as drawPanel places it.
    const int pX = W + 4, pY = H + 4;
    b.add(s.tileA, pX - 20, pY);
    b.add(s.tileB, pX - 20, 2 * pY);
    b.add(s.maskSprite[0], 2 * pX - 10, pY);
    b.add(s.maskSprite[1], 2 * pX - 10, 2 * pY);
    if (shown.job.isometric != 0) b.add(s.maskSprite[2], 2 * pX - 10, 3 * pY);
    b.add(6 * pX, pY, W, 3 * pY);
    // The sample map's first and last cells, as drawSampleMap places them.
    if (shown.job.isometric != 0) {
        const int hw = W / 2, hh = H / 2;
        b.add(250 - 15 * hw, 4 * pY, 30 * hw + W, 30 * hh + H);
    } else {
        b.add(20, 25 + 4 * (H - 1), 15 * (W - 1) + W, 15 * (H - 1) + H);
    }
    const int left = alignDown(b.left), top = alignDown(b.top);
    return {left, top, std::min(b.right - left, kCanvasMaxSide), std::min(b.bottom - top, kCanvasMaxSide)};
}

bool drawCanvas(DrawingArea& canvas, const LoadedJob& shown, Colour background)
{
    const CanvasExtent extent = canvasExtent(shown);
    if (canvas.backBuffer.width != extent.width || canvas.backBuffer.height != extent.height) {
        std::optional<DrawingArea> made = OpenDrawingArea(extent.width, extent.height);
        if (!made) return false;
        canvas = std::move(*made);
    }
    canvas.originX = extent.left;
    canvas.originY = extent.top;
    ClearDrawingArea(canvas, background);
    drawPanel(canvas, shown);
    drawSampleMap(canvas, shown);
    return true;
}
