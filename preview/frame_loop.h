#pragma once
#include <functional>
#include <optional>

#include "image/drawing_area.h"
#include "platform/result.h"
#include "image/colour.h"
#include "synth/loaded_job.h"

constexpr Colour kClearColour = rgb(68, 68, 68);

// The longest the loop waits for an event while nothing happens, so that changed files are
// still seen a few times a second.
constexpr int kIdleWaitMilliseconds = 50;

// What the loop asks of its driver.
struct FrameLoopHooks {
    // F2 was released: save what the preview shows. Gives why nothing was saved, for the title;
    // empty when it was saved.
    std::function<std::string(const LoadedJob& shown)> save;
    // Asked once a frame: nothing while the job's files are as they were, else the job loaded
    // again or the reason it could not be.
    std::function<std::optional<Result<LoadedJob>>()> reload;
};

// Runs frames until Esc is released or the window is asked to close. A frame is drawn and
// presented only when its picture changed or the window lost it: the first frame on black, the
// second on the clear colour, then after a reload or a repaint event. A failed reload keeps the
// tiles shown and puts its reason in the title, until a reload succeeds; a failed save puts its
// reason there after it, until a save or a reload succeeds; the warnings of the images shown
// (Sources::warnings) come last, then the seam check's when the tiles shown do not join.
void runFrameLoop(DrawingArea& area, LoadedJob& shown, const FrameLoopHooks& hooks);

// Tile A and B, the masks and the twelve tiles, opaque, at positions from the tile size.
void drawPanel(DrawingArea& area, const LoadedJob& shown);

// The picture the window shows from the second frame on: the panel and the sample map drawn over
// the clear colour.
Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown);
