#include "preview/frame_loop.h"

#include <algorithm>

#include "desktop/desktop.h"
#include "preview/preview_window.h"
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

// The sample map below the panel: a many-terrain job's where its panel leaves room.
void drawMap(DrawingArea& area, const LoadedJob& shown)
{
    if (terrainCount(shown.job) > 2) drawTerrainSampleMap(area, shown);
    else drawSampleMap(area, shown);
}

}  // namespace

void runFrameLoop(DrawingArea& area, LoadedJob& shown, const FrameLoopHooks& hooks)
{
    // The first frame is drawn on black, the second on the clear colour: both are new pictures.
    int framesToPresent = 2;
    std::string reloadProblem;  // why the last reload failed; empty after one that did not
    std::string saveProblem;    // why the last F2 saved nothing; empty after a save or a reload
    std::string titled;         // the reasons the title shows now
    std::string seams = loadedSeamWarning(shown);  // of the tiles shown; empty when they join
    // After the plain title: the failures, then the warnings of the images and tiles shown.
    const auto showReasons = [&] {
        std::string reasons;
        const auto add = [&reasons](const std::string& part) {
            if (!part.empty()) reasons += (reasons.empty() ? "" : "  ") + part;
        };
        add(reloadProblem);
        add(saveProblem);
        for (const std::string& warning : shown.sources.warnings) add("warning: " + warning);
        if (!seams.empty()) add("warning: " + seams);
        if (reasons != titled) SetWindowTitle(previewTitle(reasons));
        titled = reasons;
    };
    showReasons();
    bool quitRequested = false;
    do {
        SnapshotKeys();
        if (std::optional<Result<LoadedJob>> reloaded = hooks.reload ? hooks.reload() : std::nullopt) {
            if (*reloaded) {
                shown = std::move(**reloaded);
                seams = loadedSeamWarning(shown);
                reloadProblem.clear();
                saveProblem.clear();
                framesToPresent = std::max(framesToPresent, 1);
            } else {
                reloadProblem = reloaded->error;
            }
            showReasons();
        }
        const bool presenting = framesToPresent > 0;
        if (presenting) {
            drawPanel(area, shown);
            drawMap(area, shown);
        }
        const int event = NextWindowEvent();
        if (event == kWindowEventClose) quitRequested = true;
        // The window lost its picture (uncovered, resized): unless this frame presents one, the
        // next frame draws it again.
        if (event == kWindowEventRepaint && !presenting) framesToPresent = 1;
        if (KeyWentUp(kScanEsc)) quitRequested = true;
        // The export runs even when this frame also asked to quit.
        if (KeyWentUp(kScanF2) && hooks.save) {
            saveProblem = hooks.save(shown);
            showReasons();
        }
        if (presenting) {
            PresentDrawingArea(area);
            ClearDrawingArea(area, kClearColour);
            --framesToPresent;
        }
        if (!quitRequested) WaitForEvents(framesToPresent > 0 ? 0 : kIdleWaitMilliseconds);
    } while (!quitRequested);
}

Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown)
{
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, shown);
    drawMap(area, shown);
    return CaptureDrawingArea(area);
}
