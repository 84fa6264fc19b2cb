#include "app/batch_preview.h"

#include <new>

#include "image/apng_write.h"
#include "image/bmp_write.h"
#include "image/png_write.h"
#include "platform/file_io.h"
#include "preview/canvas.h"
#include "preview/frame_picture.h"
#include "preview/panel_layout.h"
#include "preview/sample_map.h"

namespace {

// Frame f of the preview's picture into the area: the whole canvas, or the classic window as it
// opens. False without memory for the canvas.
bool drawPreviewFrame(DrawingArea& area, const LoadedJob& loaded, bool wholeCanvas, int frame)
{
    if (wholeCanvas) return drawCanvas(area, loaded, kClearColour, nullptr, OpenDrawingArea, frame);
    ClearDrawingArea(area, kClearColour);
    drawPanel(area, loaded, frame);
    drawSampleMap(area, loaded, frame);
    return true;
}

// Every frame of the set, each for its duration, looping: each frame is drawn into the one area
// as the writer first asks for its rows, so memory does not grow with the frames.
FileWrite writeAnimatedPreview(const std::string& path, DrawingArea& area, const LoadedJob& loaded, bool wholeCanvas)
{
    if (!drawPreviewFrame(area, loaded, wholeCanvas, 0)) return {false, "not enough memory"};
    const Sprite& picture = area.backBuffer;
    int drawn = 0;
    bool drawFailed = false;
    const ApngRows rows = [&](int frame, int first, int count, std::uint32_t* to) {
        if (frame != drawn) {
            drawFailed = drawFailed || !drawPreviewFrame(area, loaded, wholeCanvas, frame);
            drawn = frame;
        }
        for (int y = first; y < first + count; ++y, to += picture.width) {
            const std::uint32_t* from = picture.row(y);
            for (int x = 0; x < picture.width; ++x) to[x] = 0xFF000000u | from[x];
        }
    };
    std::vector<std::uint8_t> bytes;
    const PngSink append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    if (!writeApng(picture.width, picture.height, loaded.set.frameMs, rows, append) || drawFailed)
        return {false, "not enough memory"};
    return replaceFileBytes(path, bytes);
}

}  // namespace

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
        if (format == ImageFormat::png && loaded.set.frames > 1) return writeAnimatedPreview(path, area, loaded, wholeCanvas);
        if (wholeCanvas && !drawCanvas(area, loaded, kClearColour)) return {false, "not enough memory"};
        const Picture picture = wholeCanvas ? CaptureDrawingArea(area) : steadyFramePicture(area, loaded);
        const std::vector<std::uint8_t> bytes = format == ImageFormat::png ? encodePng(picture) : encodeBmp24(picture);
        if (bytes.empty()) return {false, "not enough memory"};
        return replaceFileBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory"};
    }
}
