#include "preview/preview_window.h"

#include <algorithm>

#include "desktop/desktop.h"
#include "platform/line_breaks.h"

std::string previewTitle(const std::string& problem)
{
    if (problem.empty()) return kPreviewTitle;
    // A title has one line: each line break is a space.
    std::string title = std::string(kPreviewTitle) + "  " + withLineFeeds(problem);
    std::replace_if(title.begin(), title.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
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
