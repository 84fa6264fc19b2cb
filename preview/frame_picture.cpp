/*
 * Draws the panel's sprites, then the sample map, into the caller's drawing area and captures the
 * result as a picture.
 */
#include "preview/frame_picture.h"

#include "preview/panel_layout.h"
#include "preview/sample_map.h"

void drawPanel(DrawingArea& area, const LoadedJob& shown, int frame)
{
    for (const PanelSprite& placed : panelLayout(shown, frame).sprites) BlitSprite(area, *placed.sprite, placed.x, placed.y);
}

Picture steadyFramePicture(DrawingArea& area, const LoadedJob& shown, int frame)
{
    // The area is the caller's and may hold an earlier frame, so clearing comes before any
    // drawing.
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, shown, frame);
    drawSampleMap(area, shown, frame);
    return CaptureDrawingArea(area);
}
