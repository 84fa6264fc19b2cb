// Renders the frame the preview shows from its second frame on, for a job file, as a BMP:
// the reference for the end-to-end screenshots. Usage: render_frame JOB OUT.bmp
#include <cstdio>

#include "app/job_file.h"
#include "platform/bmp_write.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/sources.h"
#include "synth/transition_set.h"
#include "tests/support/scripted_desktop.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: render_frame JOB OUT.bmp\n", stderr);
        return 2;
    }
    readJobFile(argv[1]);
    openPreview();
    loadSources();
    buildTransitionSet();
    scripted::queueFrames({{}, {}});
    runFrameLoop();
    return writeFileBytes(argv[2], encodeBmp24(scripted::presentedFrames().at(1))) ? 0 : 1;
}
