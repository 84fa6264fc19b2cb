#pragma once
// The frame's picture without a window: what the preview draws, and what the batch command's
// --preview writes.
#include "image/colour.h"
#include "image/drawing_area.h"
#include "image/sprites.h"
#include "synth/loaded_job.h"

constexpr Colour kClearColour = rgb(68, 68, 68);

// The window's client size as it opens, and so the picture of the frame at 1:1.
constexpr int kPreviewWidth = 1000;
constexpr int kPreviewHeight = 700;

// Tile A and B, the masks and the twelve tiles, opaque, at positions from the tile size; as frame
// f of the set shows them (panelLayout).
void drawPanel(DrawingArea& area, const LoadedJob& shown, int frame = 0);

// The picture the window shows from the second frame on: the panel and the sample map drawn over
// the clear colour, at frame f of the set.
Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown, int frame = 0);
