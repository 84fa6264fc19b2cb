#include "app/driver.h"

#include <cstdio>
#include <filesystem>

#include "app/desktop_ending.h"
#include "app/job_file.h"
#include "app/job_folder.h"
#include "app/live_reload.h"
#include "app/shared_options.h"
#include "export/painted_map.h"
#include "export/save_tiles.h"
#include "platform/folders.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/loaded_job.h"

FileDialogSettings jobDialogSettings()
{
    return {.title = "select job", .defaultPath = "./", .fileTypes = "job files (*.txt, *.quilt.toml)|*.txt;*.quilt.toml",
            .defaultExtension = ""};
}

ProgramRequest parseProgramArguments(const std::vector<std::string>& arguments)
{
    ProgramRequest request;
    const auto fail = [](const std::string& problem) { return ProgramRequest{.kind = ProgramRequest::Kind::usageError, .jobPath = "", .problem = problem}; };
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && (argument == "--help" || argument == "--version")) {
            if (arguments.size() != 1) return fail(argument + " takes nothing else");
            request.kind = argument == "--help" ? ProgramRequest::Kind::help : ProgramRequest::Kind::version;
            return request;
        }
        if (!optionsEnded) {
            const OptionRead read = readRelativeToJob(argument, request.relativeToJob);
            if (read == OptionRead::givenTwice) return fail(argument + " given twice");
            if (read == OptionRead::taken) continue;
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
    request.kind = ProgramRequest::Kind::run;
    return request;
}

namespace {

int failWith(const std::string& text)
{
    showMessage("error", text);
    return 0;
}

// The job's path made absolute, and its folder made the current directory, so the job's
// relative paths are taken against that folder; the reload re-reads the job by the absolute path.
// A folder that cannot be entered is left to the job reader to report; a relative path with no
// current directory to take it against is a failure.
Result<std::string> enterJobFolder(const std::string& path)
{
    std::string absolute = path;
    if (!IsAbsolutePath(path)) {
        const Result<std::string> current = CurrentDirectory();
        if (!current) return Failure{current.error};
        absolute = *current + path;
    }
    const std::string folder = absolute.substr(0, FileNameStart(absolute));
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(std::u8string(folder.begin(), folder.end())), ignored);
    return absolute;
}

}  // namespace

std::string saveShownTiles(const LoadedJob& shown)
{
    const Result<std::string> folder = saveTiles(shown);
    if (folder) {
        showMessage("saved", "images saved to\r\n" + *folder);
        return "";
    }
    showMessage("error", folder.error);
    return folder.cause.empty() ? folder.error : folder.error + "\r\n" + folder.cause;
}

std::string saveShownPaintedMap(const LoadedJob& shown, const CornerMap& painted)
{
    const Result<std::string> folder = savePaintedMap(shown, painted);
    if (folder) {
        showMessage("saved", "map saved to\r\n" + *folder);
        return "";
    }
    showMessage("error", folder.error);
    return folder.cause.empty() ? folder.error : folder.error + "\r\n" + folder.cause;
}

namespace {

// The run on a started desktop, to its status; the desktop is stopped after it.
int runOnDesktop(const ProgramRequest& request)
{
    std::string path = request.jobPath.empty() ? ChooseJobFile(jobDialogSettings()) : request.jobPath;
    if (path.empty()) return 0;                     // the dialog was cancelled
    if (request.relativeToJob) {
        const Result<std::string> entered = enterJobFolder(path);
        if (!entered) return failWith(entered.error);
        path = *entered;
    }
    const Result<JobSpec> job = readJob(path);
    if (!job) return failWith(job.error);
    if (kClassicJobsMayTakeTheirFolder && !request.relativeToJob && takesPathsFromJobFolder(path, *job)) {
        // A double-click start on Windows: the job's folder becomes the current one, so its
        // relative paths, as read, name the files beside the job (app/job_folder.h).
        const Result<std::string> entered = enterJobFolder(path);
        if (!entered) return failWith(entered.error);
        path = *entered;
    }
    Result<DrawingArea> area = openPreview();       // before any image, as the window shows the messages
    if (!area) return failWith(area.error);
    Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) return failWith(loaded.error);
    JobWatch watch = watchJob(path, *job, NowMilliseconds());
    const FrameLoopHooks hooks{
        .save = saveShownTiles,
        .reload = [&watch]() -> std::optional<Result<LoadedJob>> {
            if (!reloadDue(watch, NowMilliseconds())) return std::nullopt;
            return reloadJob(watch, NowMilliseconds());
        },
        .saveMap = saveShownPaintedMap,
    };
    runFrameLoop(*area, *loaded, hooks);            // until Esc or a close request
    return 0;
}

}  // namespace

int runProgram(const ProgramRequest& request)
{
    if (!StartDesktop()) {                          // platform set-up; the colour keys are constants
        std::fputs("quiltforge: cannot open display\n", stderr);
        return 1;
    }
    // Started once, stopped once: a failure thrown on the way is shown while the window is up.
    return endProgram(runToTheEnd([&request] { return runOnDesktop(request); }));
}
