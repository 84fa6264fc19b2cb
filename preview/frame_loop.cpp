#include "preview/frame_loop.h"

#include "app/job_file.h"
#include "export/save_tiles.h"
#include "platform/desktop.h"
#include "platform/drawing_area.h"
#include "preview/sample_map.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

void drawPanel()
{
    const Sources& s = sources();
    const int pX = s.W + 4, pY = s.H + 4;
    BlitSprite(s.tileA, pX - 20, pY);
    BlitSprite(s.tileB, pX - 20, 2 * pY);
    BlitSprite(s.maskSprite[0], 2 * pX - 10, pY);
    BlitSprite(s.maskSprite[1], 2 * pX - 10, 2 * pY);
    if (jobSpec().isometric != 0) BlitSprite(s.maskSprite[2], 2 * pX - 10, 3 * pY);
    // Three rows of four, in index order.
    for (int n = 0; n < 12; ++n)
        BlitSprite(transitionSet()[static_cast<std::size_t>(n)], (3 + n % 4) * pX, (1 + n / 4) * pY);
}

void runFrameLoop()
{
    bool quitRequested = false;
    do {
        SnapshotKeys();
        drawPanel();
        drawSampleMap();
        if (NextWindowEvent() == kWindowEventClose) quitRequested = true;
        if (KeyWentUp(kScanEsc)) quitRequested = true;
        // The export runs even when this frame also asked to quit.
        if (KeyWentUp(kScanF2)) saveTiles();
        PresentDrawingArea();
        ClearDrawingArea(kClearColour);
        SleepMilliseconds(kFrameSleepMilliseconds);
    } while (!quitRequested);
}

Picture steadyFramePicture()
{
    ClearDrawingArea(kClearColour);
    drawPanel();
    drawSampleMap();
    return CaptureDrawingArea();
}
