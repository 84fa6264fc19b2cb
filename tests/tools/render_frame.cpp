// Renders the frame the preview shows from its second frame on, for a job file, as a BMP:
// the reference for the end-to-end screenshots. With --canvas, the whole canvas at 1:1 instead,
// and its top-left corner's coordinates on standard output ("LEFT TOP"), for references of the
// zoomed and resized window. Usage: render_frame [--canvas] JOB OUT.bmp
#include <cstdio>
#include <string>

#include "app/job_file.h"
#include "image/bmp_write.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/loaded_job.h"
#include "tests/support/scripted_desktop.h"

int main(int argc, char** argv)
{
    const bool wholeCanvas = argc == 4 && std::string(argv[1]) == "--canvas";
    if (argc != 3 && !wholeCanvas) {
        std::fputs("usage: render_frame [--canvas] JOB OUT.bmp\n", stderr);
        return 2;
    }
    if (wholeCanvas) ++argv;
    const Result<JobSpec> job = readJob(argv[1]);
    Result<DrawingArea> area = openPreview();
    Result<LoadedJob> loaded = job ? loadJob(*job) : Result<LoadedJob>(Failure{job.error});
    if (!area || !loaded) {
        std::fprintf(stderr, "render_frame: %s\n", (!loaded ? loaded.error : area.error).c_str());
        return 1;
    }
    if (wholeCanvas) {
        DrawingArea canvas;
        if (!drawCanvas(canvas, *loaded, kClearColour)) return 1;
        std::printf("%d %d\n", canvas.originX, canvas.originY);
        return writeFileBytes(argv[2], encodeBmp24(CaptureDrawingArea(canvas))) ? 0 : 1;
    }
    scripted::queueFrames({{}, {}});
    runFrameLoop(*area, *loaded, {});
    return writeFileBytes(argv[2], encodeBmp24(scripted::presentedFrames().at(1))) ? 0 : 1;
}
