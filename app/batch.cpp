#include "app/batch.h"

#include <cstdio>
#include <new>
#include <optional>

#include "app/ending.h"
#include "app/job_file.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "platform/bmp_write.h"
#include "platform/desktop.h"
#include "platform/sprites.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

BatchRequest parseBatchArguments(const std::vector<std::string>& arguments)
{
    BatchRequest request;
    auto fail = [&request](const std::string& problem) {
        request = BatchRequest{};
        request.problem = problem;
        return request;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--help") {
            if (arguments.size() != 1) return fail("--help takes nothing else");
            request.kind = BatchRequest::Kind::help;
            return request;
        }
        if (!optionsEnded && argument == "--version") {
            if (arguments.size() != 1) return fail("--version takes nothing else");
            request.kind = BatchRequest::Kind::version;
            return request;
        }
        if (!optionsEnded && argument == "--preview") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) return fail("--preview needs a file");
            if (!request.previewPath.empty()) return fail("--preview given twice");
            request.previewPath = arguments[++i];
            continue;
        }
        if (!optionsEnded && argument == "--tiled") {
            if (request.tiled) return fail("--tiled given twice");
            request.tiled = true;
            continue;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') return fail("unknown option " + argument);
        if (!request.jobPath.empty()) return fail("one job at a time");
        if (argument.empty()) return fail("the job file's name is empty");
        request.jobPath = argument;
    }
    if (request.jobPath.empty()) return fail("no job file given");
    request.kind = BatchRequest::Kind::run;
    return request;
}

void runBatch(const BatchRequest& request)
{
    StartDesktop();
    readJobFile(request.jobPath);  // ends the run for a job that cannot be read
    // The drawing area only for a preview picture: it is 2.7 MiB of memory to clear.
    if (request.previewPath.empty())
        StartSprites();
    else
        openPreview();
    loadSources();
    buildTransitionSet();
    std::vector<ExtraFile> extras;
    if (request.tiled) {
        try {
            extras = tiledFiles();
        } catch (const std::bad_alloc&) {
            failWith("not enough memory for the Tiled files.\r\nnothing saved.");
        }
    }
    const std::optional<std::string> folder = exportTiles(jobSpec().outputName, transitionSet(), extras);
    if (!folder) failWith(kSaveErrorMessage);
    std::printf("%s\n", folder->c_str());
    if (!request.previewPath.empty()) {
        const std::vector<std::uint8_t> bytes = encodeBmp24(steadyFramePicture());
        if (!replaceFileBytes(request.previewPath, bytes))
            failWith("can't write the preview '" + request.previewPath + "'!");
    }
    endProgram();
}
