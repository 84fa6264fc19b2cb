#include "preview/paint_input.h"

bool takePaintInput(PaintStroke& stroke, MapPainting& painting, const CanvasInput& input)
{
    bool changed = false;
    if (input.released[kScanR] && !input.ctrl) changed = restoreSampleMap(painting) || changed;
    if (input.shift)
        for (int n = 1; n <= kMostTerrains; ++n)
            if (input.released[static_cast<std::size_t>(kScan1 + n - 1)]) chooseTerrain(painting, n - 1);
    // The middle of the canvas pixel under the pointer.
    const FramePoint at{input.x + 0.5, input.y + 0.5};
    const MouseSnapshot& mouse = input.mouse;
    for (const auto& [button, index] : {std::pair{PaintButton::left, kMouseLeft}, std::pair{PaintButton::right, kMouseRight}}) {
        if (!mouse.pressed[index] || stroke.button) continue;
        stroke.button = button;
        stroke.last = at;
        changed = paintAt(painting, button, at) || changed;
    }
    if (stroke.button) {
        const int index = *stroke.button == PaintButton::left ? kMouseLeft : kMouseRight;
        // A release this loop did not see (the window lost the mouse): the stroke ended where it was.
        if (!mouse.down[index] && !mouse.released[index]) {
            stroke.button.reset();
            return changed;
        }
        if (at.x != stroke.last.x || at.y != stroke.last.y) changed = paintAlong(painting, *stroke.button, stroke.last, at) || changed;
        stroke.last = at;
        if (mouse.released[index] || !mouse.down[index]) stroke.button.reset();
    }
    return changed;
}
