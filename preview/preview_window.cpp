#include "preview/preview_window.h"

#include "app/ending.h"
#include "platform/desktop.h"
#include "platform/drawing_area.h"
#include "platform/sprites.h"

void openPreview()
{
    StartKeyboard();
    StartSprites();
    const WindowHandle window = CreateMainWindow(kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight,
                                                 kPreviewTitle, kStyleOverlappedWindow);
    const bool areaOpen = window != 0 && OpenDrawingArea(window, 0, 0, kPreviewWidth, kPreviewHeight,
                                                         true, 0, 0);
    // Without them there would be a frame loop that no key could end.
    if (!areaOpen) failWith("can't open the preview window");
}
