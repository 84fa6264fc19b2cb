#include "app/driver.h"

#include "app/ending.h"
#include "app/job_file.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

FileDialogSettings jobDialogSettings()
{
    return {.title = "select job", .defaultPath = "./", .fileTypes = "*.txt|*.txt", .defaultExtension = ""};
}

void runProgram()
{
    StartDesktop();                                // platform set-up; the colour keys are constants
    const std::string path = ChooseJobFile(jobDialogSettings());
    readJobFile(path);                             // ends the run for a cancel or a bad job
    openPreview();                                 // before any image: sprites take its format
    loadSources();
    buildTransitionSet();
    runFrameLoop();                                // until Esc or a close request
    endProgram();
}
