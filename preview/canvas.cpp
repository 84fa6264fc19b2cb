/*
 * Works out which part of the plane the picture needs and draws the picture into an area of that
 * size. canvasExtent gathers the rectangles of panel, room and map into one Bounds; drawCanvas
 * calls it afresh each time, so area and origin follow the job shown.
 */
#include "preview/canvas.h"

#include <algorithm>

#include "preview/frame_picture.h"
#include "preview/panel_layout.h"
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
    // The remainder takes the sign of value, so negatives need one more step down: -5 goes to -12,
    // while 17 goes to 12.
    const int r = value % kCanvasAlignment;
    return r < 0 ? value - r - kCanvasAlignment : value - r;
}

}  // namespace

CanvasExtent canvasExtent(const LoadedJob& shown)
{
    const PanelLayout layout = panelLayout(shown);
    const int W = shown.sources.W, H = shown.sources.H;
    Bounds b{0, 0, kPreviewWidth, kPreviewHeight};
    for (const PanelSprite& placed : layout.sprites) b.add(*placed.sprite, placed.x, placed.y);
    b.add(layout.room.x, layout.room.y, layout.room.width, layout.room.height);
    // The sample map's outermost cells, as drawSampleMap places them.
    const MapGeometry& g = layout.map;
    const FramePixel first = cellOrigin(g, 0, 0), last = cellOrigin(g, 15, 15);
    // Here the map's left and right ends are the cells (0, 15) and (15, 0), its top and bottom the
    // first and last.
    if (g.isometric) {
        const FramePixel left = cellOrigin(g, 0, 15), right = cellOrigin(g, 15, 0);
        b.add(left.x, first.y, right.x + W - left.x, last.y + H - first.y);
    } else {
        b.add(first.x, first.y, last.x + W - first.x, last.y + H - first.y);
    }
    const int left = alignDown(b.left), top = alignDown(b.top);
    // Sizes count from the aligned corner, so that moving it outward cuts nothing off: left -5 and
    // right 1000 give -12 and width 1012. The cap trims only the right and bottom.
    return {left, top, std::min(b.right - left, kCanvasMaxSide), std::min(b.bottom - top, kCanvasMaxSide)};
}

bool drawCanvas(DrawingArea& canvas, const LoadedJob& shown, Colour background, const CornerMap* painted,
                const CanvasAreaMaker& make, int frame)
{
    const CanvasExtent extent = canvasExtent(shown);
    if (canvas.backBuffer.width != extent.width || canvas.backBuffer.height != extent.height) {
        std::optional<DrawingArea> made = make(extent.width, extent.height);
        // The canvas still has its former area and origin here.
        if (!made) return false;
        canvas = std::move(*made);
    }
    // Set even when the area is reused, since an extent can move without changing size.
    canvas.originX = extent.left;
    canvas.originY = extent.top;
    // A reused area still holds the last picture.
    ClearDrawingArea(canvas, background);
    drawPanel(canvas, shown, frame);
    if (painted) drawCornerMap(canvas, shown, *painted, frame);
    else drawSampleMap(canvas, shown, frame);
    return true;
}

std::string canvasMemoryMessage(const CanvasExtent& extent)
{
    return "not enough memory for the picture of " + std::to_string(extent.width) + " x " + std::to_string(extent.height) +
           " pixels: nothing is shown";
}
