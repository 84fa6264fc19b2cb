#include "preview/preview_window.h"

#include "desktop/desktop.h"

std::string previewTitle(const std::string& problem)
{
    if (problem.empty()) return kPreviewTitle;
    std::string title = std::string(kPreviewTitle) + "  ";
    for (std::size_t i = 0; i < problem.size(); ++i) {
        if (problem[i] == '\r' && i + 1 < problem.size() && problem[i + 1] == '\n') continue;
        title += problem[i] == '\n' || problem[i] == '\r' ? ' ' : problem[i];
    }
    return title;
}

Result<DrawingArea> openPreview()
{
    StartKeyboard();
    const WindowHandle window = CreateMainWindow(kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight,
                                                 kPreviewTitle, kStyleOverlappedWindow);
    // Without them there would be a frame loop that no key could end.
    if (window == 0) return Failure{"can't open the preview window"};
    std::optional<DrawingArea> area = OpenDrawingArea(kPreviewWidth, kPreviewHeight);
    if (!area) return Failure{"can't open the preview window"};
    return std::move(*area);
}
