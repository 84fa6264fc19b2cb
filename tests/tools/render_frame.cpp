// Renders the frame the preview shows from its second frame on, for a job file, as a BMP:
// the reference for the end-to-end screenshots. Usage: render_frame JOB OUT.bmp
#include <cstdio>

#include "app/job_file.h"
#include "image/bmp_write.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/loaded_job.h"
#include "tests/support/scripted_desktop.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: render_frame JOB OUT.bmp\n", stderr);
        return 2;
    }
    const Result<JobSpec> job = readJob(argv[1]);
    Result<DrawingArea> area = openPreview();
    Result<LoadedJob> loaded = job ? loadJob(*job) : Result<LoadedJob>(Failure{job.error});
    if (!area || !loaded) {
        std::fprintf(stderr, "render_frame: %s\n", (!loaded ? loaded.error : area.error).c_str());
        return 1;
    }
    scripted::queueFrames({{}, {}});
    runFrameLoop(*area, *loaded, {});
    return writeFileBytes(argv[2], encodeBmp24(scripted::presentedFrames().at(1))) ? 0 : 1;
}
