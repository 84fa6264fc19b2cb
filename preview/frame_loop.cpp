#include "preview/frame_loop.h"

#include <algorithm>
#include <iterator>

#include "desktop/desktop.h"
#include "preview/canvas.h"
#include "preview/map_overlays.h"
#include "preview/message_strip.h"
#include "preview/panel_layout.h"
#include "preview/paint_input.h"
#include "preview/playback.h"
#include "preview/preview_window.h"
#include "preview/view_controls.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "preview/variant_seed.h"
#include "synth/seam_check.h"

namespace {

Size sizeOf(const Sprite& sprite)
{
    return {sprite.width, sprite.height};
}

// The canvas coordinates of the window point (wx, wy).
Point canvasPoint(const View& view, const CanvasExtent& extent, int wx, int wy)
{
    const Point p = canvasPixelAt(view, wx, wy);
    return {p.x + extent.left, p.y + extent.top};
}

// The window position of the canvas's top-left corner that keeps canvas point (0, 0) where it is
// when the canvas's corner moves from `from` to `to`.
View keptOrigin(const View& view, const CanvasExtent& from, const CanvasExtent& to)
{
    const ZoomStep z = kZoomSteps[static_cast<std::size_t>(view.step)];
    return {view.step, view.x + (to.left - from.left) * z.up / z.down, view.y + (to.top - from.top) * z.up / z.down};
}

// What the loop keeps from one frame to the next.
struct FrameLoop {
    DrawingArea& area;  // presented, of the window's client size
    LoadedJob& shown;
    const FrameLoopHooks& hooks;
    // The first frame is drawn on black, the second on the clear colour: both are new pictures.
    int framesToPresent = 2;
    Colour background = 0;
    DrawingArea canvas{};
    bool canvasStale = true;  // drawn again before it is next shown
    CanvasExtent extent{};
    ViewControls controls{};
    MapPainting painting{};
    PaintStroke stroke{};
    std::optional<MapChecks> seamsFound{};  // the check's, worked out when first shown after a load
    std::optional<SeamMarks> seamMarks{};   // on the map shown, again after it is painted
    std::string reloadProblem{};  // why the last reload failed; empty after one that did not
    std::string saveProblem{};    // why the last F2 saved nothing; empty after a save or a reload
    std::string canvasProblem{};  // no memory for the canvas; empty once one is drawn
    std::uint32_t fileSeed = 0;   // the variant_seed of the job file shown, whatever V rolled since
    std::string variantNote{};    // V on a job without variants; empty after a reload
    std::string titled{};         // the reasons the title shows now
    std::vector<std::string> messages{};  // the same reasons, one each, for the strip in the window
    std::string seams{};                  // the seam warning of the tiles shown; empty when they join
    Playback playback{};                  // the frame of the set shown, and when the next one is due
    std::string playNote{};               // P on a still job; empty after a reload
    bool quitRequested = false;
};

// This frame's keys, each key's release asked once: the view, the hooks and the loop share them.
struct FrameKeys {
    KeyStates released{};
    KeyStates forView{};  // the same but for an S that belongs to Ctrl+S
    bool saveMap = false;
};

void needFrame(FrameLoop& loop)
{
    loop.framesToPresent = std::max(loop.framesToPresent, 1);
}

// After the plain title, and on the strip: the failures, then the warnings of the images and
// tiles shown.
void showReasons(FrameLoop& loop)
{
    std::vector<std::string> now;
    const auto add = [&now](const std::string& part) {
        if (!part.empty()) now.push_back(part);
    };
    add(loop.reloadProblem);
    add(loop.saveProblem);
    add(loop.canvasProblem);
    add(loop.variantNote);
    add(loop.playNote);
    add(pausedMessage(loop.playback, loop.shown.set));
    add(variantSeedMessage(loop.shown, loop.fileSeed));
    for (const std::string& warning : loop.shown.sources.warnings) add("warning: " + warning);
    if (!loop.seams.empty()) add("warning: " + loop.seams);
    std::string reasons;
    for (const std::string& part : now) reasons += (reasons.empty() ? "" : "  ") + part;
    if (reasons != loop.titled) SetWindowTitle(previewTitle(reasons));
    loop.titled = reasons;
    if (now != loop.messages) needFrame(loop);
    loop.messages = std::move(now);
}

FrameKeys takeKeys()
{
    SnapshotKeys();
    FrameKeys keys;
    for (std::size_t code = 0; code < keys.released.size(); ++code) keys.released[code] = KeyWentUp(static_cast<int>(code));
    // An S pressed while Ctrl was down saves the painted map, whichever of the two came up
    // first; only an S pressed without Ctrl reaches the view, whose S toggles the seam marks.
    keys.saveMap = keys.released[kScanS] && CtrlDownAtPress(kScanS);
    keys.forView = keys.released;
    if (keys.saveMap) keys.forView[kScanS] = false;
    return keys;
}

void takeReload(FrameLoop& loop)
{
    std::optional<Result<LoadedJob>> reloaded = loop.hooks.reload ? loop.hooks.reload() : std::nullopt;
    if (!reloaded) return;
    if (*reloaded) {
        // A seed V rolled stays until the job file says another one.
        std::uint32_t& seed = (*reloaded)->job.variants.seed;
        const std::uint32_t fileSeed = seed;
        seed = reloadedVariantSeed(loop.shown.job.variants.seed, loop.fileSeed, fileSeed);
        loop.fileSeed = fileSeed;
        loop.variantNote.clear();
        loop.playNote.clear();
        loop.shown = std::move(**reloaded);
        followFrames(loop.playback, loop.shown.set, NowMilliseconds());
        loop.seams = loadedSeamWarning(loop.shown);
        loop.seamsFound.reset();
        loop.seamMarks.reset();
        followReload(loop.painting, loop.shown);
        loop.reloadProblem.clear();
        loop.saveProblem.clear();
        // Canvas point (0, 0) stays where it was in the window, whatever the new extent.
        const CanvasExtent reloadedExtent = canvasExtent(loop.shown);
        loop.controls.view = keptOrigin(loop.controls.view, loop.extent, reloadedExtent);
        loop.extent = reloadedExtent;
        loop.canvasStale = true;
    } else {
        loop.reloadProblem = reloaded->error;
    }
    showReasons(loop);
}

// The presented area follows the client size; a minimised window keeps the last one.
void followClientSize(FrameLoop& loop)
{
    const ClientSize client = WindowClientSize();
    const Sprite& shownArea = loop.area.backBuffer;
    if (client.width <= 0 || client.height <= 0 || (client.width == shownArea.width && client.height == shownArea.height))
        return;
    if (std::optional<DrawingArea> resized = OpenDrawingArea(client.width, client.height)) {
        loop.area = std::move(*resized);
        needFrame(loop);
    }
}

void steerView(FrameLoop& loop, const FrameKeys& keys)
{
    const Size canvasSize{loop.extent.width, loop.extent.height};
    if (takeViewInput(loop.controls, keys.forView, canvasSize, sizeOf(loop.area.backBuffer), NowMilliseconds()))
        needFrame(loop);
}

// The mouse on the canvas: painting, the canvas hook and Ctrl+S; none of them during a pan drag.
void takeCanvasInput(FrameLoop& loop, const FrameKeys& keys)
{
    if (loop.controls.panning) return;
    const MouseSnapshot& mouse = MouseState();
    CanvasInput input{.mouse = mouse,
                      .released = keys.released,
                      .shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift),
                      .ctrl = KeyIsDown(kScanLeftCtrl) || KeyIsDown(kScanRightCtrl)};
    input.mouse.wheelX = input.mouse.wheelY = 0;
    // A press on the message strip starts no stroke: the map lies hidden under it there.
    const bool pressed = std::any_of(std::begin(mouse.pressed), std::end(mouse.pressed), [](bool b) { return b; });
    if (pressed && mouse.y < messageStripHeight(loop.messages, loop.area.backBuffer.width))
        std::fill(std::begin(input.mouse.pressed), std::end(input.mouse.pressed), false);
    const Point p = canvasPoint(loop.controls.view, loop.extent, mouse.x, mouse.y);
    input.x = p.x;
    input.y = p.y;
    if (takePaintInput(loop.stroke, loop.painting, input)) {
        loop.canvasStale = true;
        loop.seamMarks.reset();
    }
    if (loop.hooks.canvasInput && loop.hooks.canvasInput(input, loop.shown)) loop.canvasStale = true;
    // The painted map is saved even when this frame also asked to quit, as F2's tiles are.
    if (keys.saveMap && loop.hooks.saveMap) {
        loop.saveProblem = loop.hooks.saveMap(loop.shown, loop.painting.map);
        showReasons(loop);
    }
}

// V: the map drawn again with the next variant seed, which the strip shows; a job without
// variants says so and keeps its picture.
void rollVariants(FrameLoop& loop, const FrameKeys& keys)
{
    if (!keys.released[kScanV]) return;
    if (loop.shown.set.variants <= 1) {
        loop.variantNote = kNoVariantsMessage;
    } else {
        loop.shown.job.variants.seed = rolledVariantSeed(loop.shown.job.variants.seed);
        loop.canvasStale = true;
        loop.seamMarks.reset();
    }
    showReasons(loop);
}

// P pauses the set's frames, and while paused steps to the next one; Shift+P plays them again.
// On a still job P says there is nothing to play. The frames move on at their durations.
void playFrames(FrameLoop& loop, const FrameKeys& keys)
{
    const std::int64_t now = NowMilliseconds();
    if (keys.released[kScanP]) {
        if (loop.shown.set.frames <= 1) {
            loop.playNote = kNoFramesMessage;
        } else {
            const bool shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift);
            if (takePlayKey(loop.playback, loop.shown.set, shift, now)) loop.canvasStale = true;
        }
        showReasons(loop);
    }
    if (advanceFrame(loop.playback, loop.shown.set, now)) loop.canvasStale = true;
}

// Draws the frame when it is to be presented; whether it is.
bool drawFrame(FrameLoop& loop)
{
    if (loop.framesToPresent == 0 && !loop.canvasStale) return false;
    if (loop.canvasStale) {
        const bool drawn = drawCanvas(loop.canvas, loop.shown, loop.background, &loop.painting.map,
                                      loop.hooks.openCanvas ? loop.hooks.openCanvas : OpenDrawingArea, loop.playback.frame);
        if (!drawn) loop.canvas = DrawingArea{};
        loop.canvasProblem = drawn ? "" : canvasMemoryMessage(loop.extent);
        showReasons(loop);
    }
    loop.canvasStale = false;
    Sprite& window = loop.area.backBuffer;
    renderView(loop.canvas.backBuffer, loop.controls.view, window, loop.background);
    if (loop.controls.grid) drawMapGrid(window, loop.controls.view, loop.extent, loop.shown);
    if (loop.controls.seams) {
        if (!loop.seamsFound) loop.seamsFound = mapChecks(loop.shown);
        if (!loop.seamMarks) loop.seamMarks = mapSeamMarks(*loop.seamsFound, loop.shown, loop.painting.map);
        drawSeamMarks(window, loop.controls.view, loop.extent, loop.shown, *loop.seamMarks);
    }
    drawMessageStrip(window, loop.messages);
    return true;
}

void takeWindowEvent(FrameLoop& loop, bool presenting)
{
    const WindowEvent event = NextWindowEvent();
    if (event == WindowEvent::close) loop.quitRequested = true;
    // The window lost its picture (uncovered, resized): unless this frame presents one, the
    // next frame draws it again.
    if (event == WindowEvent::repaint && !presenting) loop.framesToPresent = 1;
}

// Esc ends the loop; F2 saves the tiles, even when this frame also asked to quit.
void takeKeyCommands(FrameLoop& loop, const FrameKeys& keys)
{
    if (keys.released[kScanEsc]) loop.quitRequested = true;
    if (keys.released[kScanF2] && loop.hooks.save) {
        loop.saveProblem = loop.hooks.save(loop.shown);
        showReasons(loop);
    }
}

void present(FrameLoop& loop)
{
    PresentDrawingArea(loop.area);
    loop.framesToPresent = std::max(loop.framesToPresent - 1, 0);
    if (loop.background != kClearColour) {
        loop.background = kClearColour;
        loop.canvasStale = true;
    }
}

// Sleeps until input or a window event, or the next arrow repeat, frame of the set or look at
// the files; not at all while a frame is still to be presented.
void waitForNextFrame(const FrameLoop& loop)
{
    const int idle = arrowHeld(loop.controls) ? kArrowRepeatMilliseconds : kIdleWaitMilliseconds;
    const int untilFrame = millisecondsToNextFrame(loop.playback, loop.shown.set, NowMilliseconds());
    WaitForEvents(loop.framesToPresent > 0 || loop.canvasStale ? 0 : std::min(idle, untilFrame));
}

}  // namespace

void runFrameLoop(DrawingArea& area, LoadedJob& shown, const FrameLoopHooks& hooks)
{
    const CanvasExtent extent = canvasExtent(shown);
    FrameLoop loop{.area = area,
                   .shown = shown,
                   .hooks = hooks,
                   .extent = extent,
                   // 1:1 with the canvas's point (0, 0) at the window's top-left corner.
                   .controls = {.view = {kOneToOneStep, extent.left, extent.top}},
                   .painting = startPainting(shown),
                   .fileSeed = shown.job.variants.seed,
                   .seams = loadedSeamWarning(shown),
                   .playback = startPlayback(shown.set, NowMilliseconds())};
    showReasons(loop);
    do {
        const FrameKeys keys = takeKeys();
        takeReload(loop);
        followClientSize(loop);
        steerView(loop, keys);
        takeCanvasInput(loop, keys);
        rollVariants(loop, keys);
        playFrames(loop, keys);
        const bool presenting = drawFrame(loop);
        takeWindowEvent(loop, presenting);
        takeKeyCommands(loop, keys);
        if (presenting) present(loop);
        if (!loop.quitRequested) waitForNextFrame(loop);
    } while (!loop.quitRequested);
}
