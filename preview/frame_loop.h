#pragma once
#include "platform/types.h"

constexpr Colour kClearColour = rgb(68, 68, 68);
constexpr int kFrameSleepMilliseconds = 10;

// Runs frames until Esc is released or the window is asked to close; releasing F2 saves the
// tiles. The back buffer is cleared after each presentation, so the first frame is on black.
void runFrameLoop();

// Tile A and B, the masks and the twelve tiles, opaque, at positions from the tile size.
void drawPanel();

// The picture the window shows from the second frame on: the panel and the sample map drawn over
// the clear colour. Needs the drawing area open and the tiles built.
Picture steadyFramePicture();
