#pragma once
// The preview's frame as the panel table and the map placement describe it, painted pixel by
// pixel apart from the program's blits, and the tile jobs the frame tests draw.
#include "image/colour.h"
#include "image/sprites.h"
#include "synth/loaded_job.h"
#include "tests/synth/tile_jobs.h"

namespace frame_reference {

// A picture of part of the plane (its top-left pixel at (left, top)) and plain per-pixel blits
// with clipping.
struct Canvas {
    Picture picture;
    int left = 0, top = 0;
    explicit Canvas(Colour background, int left = 0, int top = 0, int width = 1000, int height = 700);
    void blit(const Sprite& sprite, int x, int y, bool keyed);
};

// The frame painted over background, the part of width x height from (left, top).
Picture expectedFrame(const LoadedJob& shown, Colour background, int left = 0, int top = 0, int width = 1000,
                      int height = 700);

// The window picture with the message strip drawn over its top as the frame loop shows it: the
// failures given, then the job's own warnings (the images', then the seam check's). The picture
// as it is when there are none.
Picture withWarningStrip(const Picture& window, const LoadedJob& shown, const std::vector<std::string>& failures = {});

// The height of the strip withWarningStrip draws in a window that wide: the rows it hides.
int warningStripHeight(const LoadedJob& shown, int windowWidth = 1000);

// A square job of size x size whose tile B has black pixels (drawn in the panel, keyed out on
// the map), and an isometric one with see-through corners.
fixtures::TileJob squareJob(int size);
fixtures::TileJob isometricJob(int W, int H);

}  // namespace frame_reference
