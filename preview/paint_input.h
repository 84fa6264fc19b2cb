#pragma once
// The preview's keys and mouse for painting the sample map (map_painting.h): a left press or
// drag paints the current terrain, a right one the bottom terrain, Shift+1 .. Shift+8 choose the
// current terrain, R restores the fixed map.
#include <optional>

#include "preview/frame_loop.h"
#include "preview/map_painting.h"

// The stroke under way: the button held since its press on the canvas, and where the pointer was
// in the last frame.
struct PaintStroke {
    std::optional<PaintButton> button;
    FramePoint last;
};

// One frame's input. Whether the painted map changed (the canvas must be drawn again).
bool takePaintInput(PaintStroke& stroke, MapPainting& painting, const CanvasInput& input);
