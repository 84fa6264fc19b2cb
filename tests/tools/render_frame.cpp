// Renders the frame the preview shows from its second frame on, for a job file, as a BMP:
// the reference for the end-to-end screenshots. With --canvas, the whole canvas at 1:1 instead,
// and its top-left corner's coordinates on standard output ("LEFT TOP"), for references of the
// zoomed and resized window; strokes after it paint the sample map as the mouse does there: each
// `left` or `right` names a button, then the canvas pixels "X,Y" the pointer is on, pressed at
// the first and dragged through the rest; `shift+N` is that key, choosing the left button's terrain.
// With --frame F, the window's picture at frame F of an animated set, as the preview plays it
// (no message strip: for jobs that have nothing to say).
// Usage: render_frame [--canvas] JOB OUT.bmp [{left|right} X,Y [X,Y]... | shift+N]...
//        render_frame --frame F JOB OUT.bmp
#include <cstdio>
#include <optional>
#include <string>

#include "app/job_file.h"
#include "image/bmp_write.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/frame_picture.h"
#include "preview/map_painting.h"
#include "preview/preview_window.h"
#include "synth/loaded_job.h"
#include "tests/support/scripted_desktop.h"

namespace {

// "X,Y" as the middle of that canvas pixel, where the preview takes the pointer to be.
std::optional<FramePoint> pixelMiddle(const std::string& text)
{
    int x = 0, y = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &end) != 2) return std::nullopt;
    return FramePoint{x + 0.5, y + 0.5};
}

// Paints the strokes of argv[first..argc); false on a word that is no button, pixel or key.
bool paintStrokes(MapPainting& painting, int first, int argc, char** argv)
{
    PaintButton button = PaintButton::left;
    bool stroke = false;  // a button named since the last key
    std::optional<FramePoint> last;
    for (int n = first; n < argc; ++n) {
        const std::string word = argv[n];
        int key = 0;
        char end = 0;
        if (std::sscanf(word.c_str(), "shift+%d%c", &key, &end) == 1) {
            chooseTerrain(painting, key - 1);
            stroke = false;
            continue;
        }
        if (word == "left" || word == "right") {
            button = word == "left" ? PaintButton::left : PaintButton::right;
            stroke = true;
            last.reset();
            continue;
        }
        const std::optional<FramePoint> point = pixelMiddle(word);
        if (!stroke || !point) return false;
        if (last)
            paintAlong(painting, button, *last, *point);
        else
            paintAt(painting, button, *point);
        last = point;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool wholeCanvas = argc >= 4 && std::string(argv[1]) == "--canvas";
    const bool oneFrame = argc == 5 && std::string(argv[1]) == "--frame";
    if (argc != 3 && !wholeCanvas && !oneFrame) {
        std::fputs("usage: render_frame [--canvas] JOB OUT.bmp [{left|right} X,Y [X,Y]... | shift+N]...\n"
                   "       render_frame --frame F JOB OUT.bmp\n",
                   stderr);
        return 2;
    }
    int frame = 0;
    if (oneFrame) {
        char end = 0;
        if (std::sscanf(argv[2], "%d%c", &frame, &end) != 1 || frame < 0) {
            std::fputs("render_frame: --frame takes a frame number from 0\n", stderr);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    if (wholeCanvas) {
        ++argv;
        --argc;
    }
    const Result<JobSpec> job = readJob(argv[1]);
    Result<DrawingArea> area = openPreview();
    Result<LoadedJob> loaded = job ? loadJob(*job) : Result<LoadedJob>(Failure{job.error});
    if (!area || !loaded) {
        std::fprintf(stderr, "render_frame: %s\n", (!loaded ? loaded.error : area.error).c_str());
        return 1;
    }
    if (wholeCanvas) {
        MapPainting painting = startPainting(*loaded);
        if (!paintStrokes(painting, 3, argc, argv)) {
            std::fputs("render_frame: a stroke is a button, left or right, then pixels X,Y; or a key shift+N\n", stderr);
            return 2;
        }
        DrawingArea canvas;
        if (!drawCanvas(canvas, *loaded, kClearColour, &painting.map)) return 1;
        std::printf("%d %d\n", canvas.originX, canvas.originY);
        return writeFileBytes(argv[2], encodeBmp24(CaptureDrawingArea(canvas))) ? 0 : 1;
    }
    if (oneFrame) return writeFileBytes(argv[2], encodeBmp24(steadyFramePicture(*area, *loaded, frame))) ? 0 : 1;
    scripted::queueFrames({{}, {}});
    runFrameLoop(*area, *loaded, {});
    return writeFileBytes(argv[2], encodeBmp24(scripted::presentedFrames().at(1))) ? 0 : 1;
}
