#include "preview/frame_picture.h"

#include "preview/panel_layout.h"
#include "preview/sample_map.h"

void drawPanel(DrawingArea& area, const LoadedJob& shown)
{
    for (const PanelSprite& placed : panelLayout(shown).sprites) BlitSprite(area, *placed.sprite, placed.x, placed.y);
}

Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown)
{
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, shown);
    drawSampleMap(area, shown);
    return CaptureDrawingArea(area);
}
