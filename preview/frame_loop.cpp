#include "preview/frame_loop.h"

#include <algorithm>
#include <iterator>

#include "desktop/desktop.h"
#include "preview/canvas.h"
#include "preview/map_overlays.h"
#include "preview/message_strip.h"
#include "preview/paint_input.h"
#include "preview/preview_window.h"
#include "preview/view_controls.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "synth/seam_check.h"

void drawPanel(DrawingArea& area, const LoadedJob& shown)
{
    if (terrainCount(shown.job) > 2) {
        drawTerrainPanel(area, shown);
        return;
    }
    const Sources& s = shown.sources;
    const int pX = s.W + 4, pY = s.H + 4;
    BlitSprite(area, s.tileA, pX - 20, pY);
    BlitSprite(area, s.tileB, pX - 20, 2 * pY);
    BlitSprite(area, s.maskSprite[0], 2 * pX - 10, pY);
    BlitSprite(area, s.maskSprite[1], 2 * pX - 10, 2 * pY);
    if (shown.job.isometric != 0) BlitSprite(area, s.maskSprite[2], 2 * pX - 10, 3 * pY);
    // Three rows of four, in index order.
    for (int n = 0; n < 12; ++n) BlitSprite(area, shown.tiles[static_cast<std::size_t>(n)], (3 + n % 4) * pX, (1 + n / 4) * pY);
}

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

}  // namespace

void runFrameLoop(DrawingArea& area, LoadedJob& shown, const FrameLoopHooks& hooks)
{
    // The first frame is drawn on black, the second on the clear colour: both are new pictures.
    int framesToPresent = 2;
    Colour background = 0;
    DrawingArea canvas;
    bool canvasStale = true;  // drawn again before it is next shown
    CanvasExtent extent = canvasExtent(shown);
    ViewControls controls;
    // 1:1 with the canvas's point (0, 0) at the window's top-left corner.
    controls.view = {kOneToOneStep, extent.left, extent.top};
    MapPainting painting = startPainting(shown);
    PaintStroke stroke;
    std::optional<MapChecks> seamsFound;  // the check's, worked out when first shown after a load
    std::optional<SeamMarks> seamMarks;   // on the map shown, again after it is painted
    std::string reloadProblem;  // why the last reload failed; empty after one that did not
    std::string saveProblem;    // why the last F2 saved nothing; empty after a save or a reload
    std::string canvasProblem;  // no memory for the canvas; empty once one is drawn
    std::string titled;         // the reasons the title shows now
    std::vector<std::string> messages;  // the same reasons, one each, for the strip in the window
    std::string seams = loadedSeamWarning(shown);  // of the tiles shown; empty when they join
    // After the plain title, and on the strip: the failures, then the warnings of the images and
    // tiles shown.
    const auto showReasons = [&] {
        std::vector<std::string> now;
        const auto add = [&now](const std::string& part) {
            if (!part.empty()) now.push_back(part);
        };
        add(reloadProblem);
        add(saveProblem);
        add(canvasProblem);
        for (const std::string& warning : shown.sources.warnings) add("warning: " + warning);
        if (!seams.empty()) add("warning: " + seams);
        std::string reasons;
        for (const std::string& part : now) reasons += (reasons.empty() ? "" : "  ") + part;
        if (reasons != titled) SetWindowTitle(previewTitle(reasons));
        titled = reasons;
        if (now != messages) framesToPresent = std::max(framesToPresent, 1);
        messages = std::move(now);
    };
    showReasons();
    bool quitRequested = false;
    do {
        SnapshotKeys();
        // Each key's release asked once, for every code: the view, the hook and the loop share it.
        KeyStates released{};
        for (std::size_t code = 0; code < released.size(); ++code) released[code] = KeyWentUp(static_cast<int>(code));
        // An S pressed while Ctrl was down saves the painted map, whichever of the two came up
        // first; only an S pressed without Ctrl reaches the view, whose S toggles the seam marks.
        const bool saveMapKey = released[kScanS] && CtrlDownAtPress(kScanS);
        KeyStates viewKeys = released;
        if (saveMapKey) viewKeys[kScanS] = false;
        if (std::optional<Result<LoadedJob>> reloaded = hooks.reload ? hooks.reload() : std::nullopt) {
            if (*reloaded) {
                shown = std::move(**reloaded);
                seams = loadedSeamWarning(shown);
                seamsFound.reset();
                seamMarks.reset();
                followReload(painting, shown);
                reloadProblem.clear();
                saveProblem.clear();
                // Canvas point (0, 0) stays where it was in the window, whatever the new extent.
                const CanvasExtent reloadedExtent = canvasExtent(shown);
                controls.view = keptOrigin(controls.view, extent, reloadedExtent);
                extent = reloadedExtent;
                canvasStale = true;
            } else {
                reloadProblem = reloaded->error;
            }
            showReasons();
        }
        // The presented area follows the client size; a minimised window keeps the last one.
        const ClientSize client = WindowClientSize();
        if (client.width > 0 && client.height > 0 &&
            (client.width != area.backBuffer.width || client.height != area.backBuffer.height)) {
            if (std::optional<DrawingArea> resized = OpenDrawingArea(client.width, client.height)) {
                area = std::move(*resized);
                framesToPresent = std::max(framesToPresent, 1);
            }
        }
        const Size canvasSize{extent.width, extent.height};
        if (takeViewInput(controls, viewKeys, canvasSize, sizeOf(area.backBuffer), NowMilliseconds()))
            framesToPresent = std::max(framesToPresent, 1);
        if (!controls.panning) {
            const MouseSnapshot& mouse = MouseState();
            CanvasInput input{.mouse = mouse,
                              .released = released,
                              .shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift),
                              .ctrl = KeyIsDown(kScanLeftCtrl) || KeyIsDown(kScanRightCtrl)};
            input.mouse.wheelX = input.mouse.wheelY = 0;
            // A press on the message strip starts no stroke: the map lies hidden under it there.
            const bool pressed = std::any_of(std::begin(mouse.pressed), std::end(mouse.pressed), [](bool b) { return b; });
            if (pressed && mouse.y < messageStripHeight(messages, area.backBuffer.width))
                std::fill(std::begin(input.mouse.pressed), std::end(input.mouse.pressed), false);
            const Point p = canvasPoint(controls.view, extent, mouse.x, mouse.y);
            input.x = p.x;
            input.y = p.y;
            if (takePaintInput(stroke, painting, input)) {
                canvasStale = true;
                seamMarks.reset();
            }
            if (hooks.canvasInput && hooks.canvasInput(input, shown)) canvasStale = true;
            // The painted map is saved even when this frame also asked to quit, as F2's tiles are.
            if (saveMapKey && hooks.saveMap) {
                saveProblem = hooks.saveMap(shown, painting.map);
                showReasons();
            }
        }
        const bool presenting = framesToPresent > 0 || canvasStale;
        if (presenting) {
            if (canvasStale) {
                const bool drawn = drawCanvas(canvas, shown, background, &painting.map, hooks.openCanvas ? hooks.openCanvas : OpenDrawingArea);
                if (!drawn) canvas = DrawingArea{};
                canvasProblem = drawn ? "" : canvasMemoryMessage(extent);
                showReasons();
            }
            canvasStale = false;
            renderView(canvas.backBuffer, controls.view, area.backBuffer, background);
            if (controls.grid) drawMapGrid(area.backBuffer, controls.view, extent, shown);
            if (controls.seams) {
                if (!seamsFound) seamsFound = mapChecks(shown);
                if (!seamMarks) seamMarks = mapSeamMarks(*seamsFound, shown, painting.map);
                drawSeamMarks(area.backBuffer, controls.view, extent, shown, *seamMarks);
            }
            drawMessageStrip(area.backBuffer, messages);
        }
        const int event = NextWindowEvent();
        if (event == kWindowEventClose) quitRequested = true;
        // The window lost its picture (uncovered, resized): unless this frame presents one, the
        // next frame draws it again.
        if (event == kWindowEventRepaint && !presenting) framesToPresent = 1;
        if (released[kScanEsc]) quitRequested = true;
        // The export runs even when this frame also asked to quit.
        if (released[kScanF2] && hooks.save) {
            saveProblem = hooks.save(shown);
            showReasons();
        }
        if (presenting) {
            PresentDrawingArea(area);
            framesToPresent = std::max(framesToPresent - 1, 0);
            if (background != kClearColour) {
                background = kClearColour;
                canvasStale = true;
            }
        }
        if (!quitRequested) {
            const int idle = arrowHeld(controls) ? kArrowRepeatMilliseconds : kIdleWaitMilliseconds;
            WaitForEvents(framesToPresent > 0 || canvasStale ? 0 : idle);
        }
    } while (!quitRequested);
}

Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown)
{
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, shown);
    drawSampleMap(area, shown);
    return CaptureDrawingArea(area);
}
