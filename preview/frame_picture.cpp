#include "preview/frame_picture.h"

#include "preview/sample_map.h"
#include "preview/terrain_panel.h"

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

Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown)
{
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, shown);
    drawSampleMap(area, shown);
    return CaptureDrawingArea(area);
}
