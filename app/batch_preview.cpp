#include "app/batch_preview.h"

#include <new>

#include "image/bmp_write.h"
#include "image/png_write.h"
#include "platform/file_io.h"
#include "preview/canvas.h"
#include "preview/frame_picture.h"
#include "preview/panel_layout.h"

Result<DrawingArea> openPreviewPicture(const std::string& path)
{
    std::optional<DrawingArea> area = OpenDrawingArea(kPreviewWidth, kPreviewHeight);
    if (!area) return Failure{"can't write the preview '" + path + "'!", "not enough memory for its picture"};
    return std::move(*area);
}

FileWrite writePreview(const std::string& path, ImageFormat format, DrawingArea& area, const LoadedJob& loaded)
{
    try {
        const bool wholeCanvas = !panelLayout(loaded).classicWindow;
        if (wholeCanvas && !drawCanvas(area, loaded, kClearColour)) return {false, "not enough memory"};
        const Picture picture = wholeCanvas ? CaptureDrawingArea(area) : steadyFramePicture(area, loaded);
        const std::vector<std::uint8_t> bytes = format == ImageFormat::png ? encodePng(picture) : encodeBmp24(picture);
        if (bytes.empty()) return {false, "not enough memory"};
        return replaceFileBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory"};
    }
}
