#pragma once
#include <functional>
#include <optional>
#include <string>

#include "image/colour.h"
#include "image/drawing_area.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"

// The part of the plane the frame's picture covers, in the coordinates drawPanel and
// drawSampleMap draw in (x, y = 0 is the window's top-left corner at 1:1 when the preview opens).
struct CanvasExtent {
    int left = 0, top = 0, width = 0, height = 0;
};

// Every zoom step below 1 divides it, so canvas point (0, 0) is always on a block's corner.
constexpr int kCanvasAlignment = 12;
// The largest canvas side: beyond it the map of very large tiles is cut off.
constexpr int kCanvasMaxSide = 8192;

// Today's 1000 x 700 from x, y = 0, widened to hold the whole panel and the whole sample map as
// panelLayout places them (preview/panel_layout.h), its top-left corner's coordinates multiples
// of kCanvasAlignment.
CanvasExtent canvasExtent(const LoadedJob& shown);

// How the canvas's area is made: OpenDrawingArea, or in a test one that fails.
using CanvasAreaMaker = std::function<std::optional<DrawingArea>(int width, int height)>;

// The canvas: cleared to the background and drawn with the panel and the sample map (the painted
// map when one is given), in an area of the extent's size with its origin at the extent's
// corner, made by `make` when the canvas has another size; at frame f of the set. False without
// memory for it.
bool drawCanvas(DrawingArea& canvas, const LoadedJob& shown, Colour background, const CornerMap* painted = nullptr,
                const CanvasAreaMaker& make = OpenDrawingArea, int frame = 0);

// What the title says when the canvas of the extent cannot be had: the window shows nothing.
std::string canvasMemoryMessage(const CanvasExtent& extent);
