#pragma once
#include <functional>
#include <optional>

#include "desktop/desktop.h"
#include "desktop/key_latches.h"
#include "image/drawing_area.h"
#include "preview/canvas.h"
#include "platform/result.h"
#include "image/colour.h"
#include "synth/corner_map.h"
#include "preview/frame_picture.h"
#include "synth/loaded_job.h"

// The longest the loop waits for an event while nothing happens, so that changed files are
// still seen a few times a second.
constexpr int kIdleWaitMilliseconds = 50;

// What the canvas hook is given each frame.
struct CanvasInput {
    // The canvas pixel under the pointer, in the coordinates drawPanel and drawSampleMap draw in
    // (below 1:1 the top-left pixel of the block the pointer's window pixel shows). The pointer
    // may be outside the canvas, or outside the window during a drag.
    int x = 0, y = 0;
    // The buttons of this frame (down, pressed and released since the last frame) and the pointer
    // in window pixels; the wheel is always 0: it pans and zooms the view.
    MouseSnapshot mouse;
    // The keys released this frame, by scan code: the loop asks KeyWentUp once for every code
    // (a second call in the same frame would answer false), so the hook reads them here. The
    // view acts on its own keys too (1 without Shift is 1:1). Held keys: KeyIsDown.
    KeyStates released{};
    bool shift = false, ctrl = false;  // either key held
};

// What the loop asks of its driver.
struct FrameLoopHooks {
    // F2 was released: save what the preview shows. Gives why nothing was saved, for the title;
    // empty when it was saved.
    std::function<std::string(const LoadedJob& shown)> save;
    // Asked once a frame: nothing while the job's files are as they were, else the job loaded
    // again or the reason it could not be.
    std::function<std::optional<Result<LoadedJob>>()> reload;
    // Asked once a frame (nothing is down and nothing went up while the window is not active),
    // after the view has taken its keys and wheel, except during a pan drag: from a middle-button
    // press, or a left-button press while Space is held, to that button's release, both frames
    // included, the hook is not asked (the pan owns the mouse).
    // Returns whether the canvas changed and must be drawn again (drawPanel and drawSampleMap
    // over the clear colour); it is then shown in this frame.
    std::function<bool(const CanvasInput& input, LoadedJob& shown)> canvasInput = {};
    // Ctrl+S: an S pressed while Ctrl was down was released, whichever of the two came up first.
    // Save the painted sample map. Gives why nothing was saved, for the title, as save does.
    std::function<std::string(const LoadedJob& shown, const CornerMap& painted)> saveMap = {};
    // How the canvas's memory is had (canvas.h); OpenDrawingArea when empty. A test gives one that
    // fails.
    CanvasAreaMaker openCanvas = {};
};

// Runs frames until Esc is released or the window is asked to close. The frame is drawn onto a
// canvas (canvas.h) that the window shows at a zoom step and offset (view.h), with the keys and
// mouse of the README's table; the area presented follows the window's client size. A frame is
// presented only when its picture changed or the window lost it: the first frame on black, the
// second on the clear colour, then after a reload, a change of view, of the client size, of the
// canvas or of the messages, or a repaint event. The canvas is drawn again only after a reload,
// a painted change or when the canvas hook says so. The sample map is painted with the mouse
// (paint_input.h); the painted corners stay over a reload of the same shape, tile size and
// number of terrains. V draws the map again with the next variant seed (rolledVariantSeed), which
// a reload keeps while the job file's variant_seed stays as it was (preview/variant_seed.h). An
// animated set plays: the canvas shows frame f of the set (drawCanvas) and is drawn again as
// each frame falls due at its duration, the loop sleeping until then; P pauses and steps,
// Shift+P plays (preview/playback.h), a reload keeps the frame shown where the new set has it.
// After the plain title come why the last reload failed (until one succeeds), why the last save
// failed (until a save or a reload succeeds), that a canvas could not be had
// (canvasMemoryMessage, until one is drawn), that V found no variants (until a reload), that P
// found no frames (until a reload), the frame shown while paused (pausedMessage), the
// seed to write into the job while the one shown is not the file's, the warnings of the images shown
// (Sources::warnings), then the seam check's when the tiles shown do not join; the
// same messages lie on a strip over the top of the window (message_strip.h) while there are any.
void runFrameLoop(DrawingArea& area, LoadedJob& shown, const FrameLoopHooks& hooks);
