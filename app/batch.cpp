#include "app/batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "app/ending.h"
#include "app/job_file.h"
#include "app/job_folder.h"
#include "app/shared_options.h"
#include "export/atlas.h"
#include "export/job_files.h"
#include "export/output_folder.h"
#include "image/bmp_write.h"
#include "image/png_write.h"
#include "desktop/desktop.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"
#include "platform/work_threads.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/terrain_levels.h"

namespace {

// The preview picture's format by the ending of its file name, in any case: ".png" or ".bmp".
std::optional<ImageFormat> formatByName(const std::string& path)
{
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ending == ".png") return ImageFormat::png;
    if (ending == ".bmp") return ImageFormat::bmp;
    return std::nullopt;
}

}  // namespace

BatchRequest parseBatchArguments(const std::vector<std::string>& arguments)
{
    BatchRequest request;
    auto fail = [&request](const std::string& problem) {
        request = BatchRequest{};
        request.problem = problem;
        return request;
    };
    bool optionsEnded = false;
    std::optional<std::string> newJob, classicJob, masksFolder;
    std::optional<JobShape> shape;
    std::vector<std::string> given;  // the arguments that are no option, in order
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
            const std::optional<ImageFormat> format = formatByName(request.previewPath);
            if (!format) return fail("--preview needs a file name that ends with .png or .bmp");
            request.previewFormat = *format;
            continue;
        }
        if (!optionsEnded && argument == "--format") {
            if (request.format) return fail("--format given twice");
            const std::string name = i + 1 < arguments.size() ? arguments[++i] : "";
            if (name != "png" && name != "bmp") return fail("--format needs png or bmp");
            request.format = name == "png" ? ImageFormat::png : ImageFormat::bmp;
            continue;
        }
        if (!optionsEnded && argument == "--check") {
            if (request.check) return fail("--check given twice");
            request.check = true;
            continue;
        }
        if (!optionsEnded && argument == "--tiled") {
            if (request.tiled) return fail("--tiled given twice");
            request.tiled = true;
            continue;
        }
        if (!optionsEnded && argument == "--cells") {
            if (request.cells) return fail("--cells given twice");
            request.cells = true;
            continue;
        }
        if (!optionsEnded && argument == "--godot") {
            if (request.godot) return fail("--godot given twice");
            request.godot = true;
            continue;
        }
        if (!optionsEnded) {
            const OptionRead read = readRelativeToJob(argument, request.relativeToJob);
            if (read == OptionRead::givenTwice) return fail(argument + " given twice");
            if (read == OptionRead::taken) continue;
        }
        if (!optionsEnded && argument == "--new") {
            if (newJob) return fail("--new given twice");
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) return fail("--new needs a job file name");
            newJob = arguments[++i];
            continue;
        }
        if (!optionsEnded && argument == "--shape") {
            if (shape) return fail("--shape given twice");
            const std::string name = i + 1 < arguments.size() ? arguments[++i] : "";
            if (name != "square" && name != "isometric")
                return fail(std::string("--shape needs square or isometric") + (name.empty() ? "" : ", not '" + name + "'"));
            shape = name == "square" ? JobShape::square : JobShape::isometric;
            continue;
        }
        if (!optionsEnded && argument == "--to-toml") {
            if (classicJob) return fail("--to-toml given twice");
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) return fail("--to-toml needs a job file");
            classicJob = arguments[++i];
            continue;
        }
        if (!optionsEnded && argument == "--write-masks") {
            if (masksFolder) return fail("--write-masks given twice");
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) return fail("--write-masks needs a folder");
            masksFolder = arguments[++i];
            continue;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') return fail("unknown option " + argument);
        given.push_back(argument);
    }
    const bool exportOptions = !request.previewPath.empty() || request.tiled || request.godot || request.cells || request.format;
    if (newJob && classicJob) return fail("--new and --to-toml go one at a time");
    if (shape && !newJob) return fail("--shape goes with --new only");
    if (masksFolder) {
        if (exportOptions || newJob || classicJob || request.check)
            return fail("--write-masks takes no --preview, --tiled, --godot, --cells, --format, --check, --new or --to-toml");
        if (given.size() != 1 || given[0].empty()) return fail("--write-masks takes one job file");
        request.kind = BatchRequest::Kind::writeMasks;
        request.masksFolder = *masksFolder;
        request.jobPaths = given;
        return request;
    }
    if (request.check && (exportOptions || newJob || classicJob))
        return fail("--check takes no --preview, --tiled, --godot, --cells, --format, --new or --to-toml");
    if (newJob) {
        if (exportOptions) return fail("--new takes no --preview, --tiled, --godot, --cells or --format");
        if (request.relativeToJob) return fail("--new takes no --relative-to-job: the new job's paths are its own folder's");
        const std::string name = newJob->substr(FileNameStart(*newJob));
        if (!name.ends_with(kTomlJobEnding) || name.size() == std::string_view(kTomlJobEnding).size())
            return fail("--new needs a job file name that ends with .quilt.toml");
        if (!shape) return fail("--new needs --shape square or --shape isometric");
        if (given.size() != 2) return fail("--new needs two tiles, TILE_A and TILE_B");
        if (given[0].empty() || given[1].empty()) return fail("a tile's name is empty");
        request.kind = BatchRequest::Kind::newJob;
        request.newJob = {.jobPath = *newJob, .shape = *shape, .tileAPath = given[0], .tileBPath = given[1]};
        return request;
    }
    if (classicJob) {
        if (exportOptions || !given.empty()) return fail("--to-toml takes one job file and nothing else");
        request.kind = BatchRequest::Kind::toToml;
        request.jobPaths = {*classicJob};
        return request;
    }
    for (const std::string& job : given)
        if (job.empty()) return fail("the job file's name is empty");
    request.jobPaths = given;
    if (request.jobPaths.empty()) return fail("no job file given");
    if (!request.previewPath.empty() && request.jobPaths.size() > 1) return fail("--preview takes one job only");
    request.kind = BatchRequest::Kind::run;
    return request;
}

int batchThreads()
{
    const char* set = std::getenv("QUILTFORGE_THREADS");
    if (set && *set) {
        char* end = nullptr;
        const long n = std::strtol(set, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 1024) return static_cast<int>(n);
    }
    return hardwareThreads();
}

namespace {

// How much work pays for a thread: a job's source files are read on one thread for every
// kSourceBytesPerThread of them, its tiles made on one for every kTilePixelsPerThread.
constexpr std::size_t kSourceBytesPerThread = std::size_t{64} << 10;
constexpr std::size_t kTilePixelsPerThread = std::size_t{32} << 10;
// A many-terrain atlas is made a row of cells at a time, each row a parallel step of small
// cells, and then deflated: a thread pays for itself only for every kAtlasPixelsPerThread of
// its pixels, and each one more is one more to wait for at every step.
constexpr std::size_t kAtlasPixelsPerThread = std::size_t{128} << 10;

std::size_t sourceBytes(const JobSpec& job)
{
    std::size_t bytes = 0;
    for (const std::string& path : sourcePaths(job)) bytes += static_cast<std::size_t>(std::max<std::int64_t>(StampFile(path).size, 0));
    return bytes;
}

// What one job of a batch run ended with: the folder it wrote (empty when none), the message
// of its failure (empty when none) and the warnings of its images. A preview that cannot be
// written fails the job after its folder is complete.
struct JobOutcome {
    std::string folder;
    std::string error;
    std::vector<std::string> warnings{};
    std::string seams{};  // --check: "joins" or why not
    std::string unfilledFolder{};  // claimed for the job, which failed before its export filled it
};

// The message, and under it its cause on a line of its own, indented.
std::string withCauseLine(const Failure& failure)
{
    return failure.cause.empty() ? failure.message : failure.message + "\r\n  " + failure.cause;
}

// The preview picture as a file of the format at path; not written when it cannot be made or
// written, with why. A set of more than two terrains gives the whole canvas, the map and the
// atlas uncut, where the window's 1000 x 700 would cut them off; a two-terrain job the window's
// picture as it opens.
FileWrite writePreview(const std::string& path, ImageFormat format, DrawingArea& area, const LoadedJob& loaded)
{
    try {
        const bool wholeCanvas = terrainCount(loaded.job) > 2;
        if (wholeCanvas && !drawCanvas(area, loaded, kClearColour)) return {false, "not enough memory"};
        const Picture picture = wholeCanvas ? CaptureDrawingArea(area) : steadyFramePicture(area, loaded);
        const std::vector<std::uint8_t> bytes = format == ImageFormat::png ? encodePng(picture) : encodeBmp24(picture);
        if (bytes.empty()) return {false, "not enough memory"};
        return replaceFileBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        return {false, "not enough memory"};
    }
}

// The jobs of a run claim their output folders in the order given, whichever is ready first:
// job n claims once every job before it has claimed, or has ended without a folder to claim.
struct ClaimOrder {
    std::mutex lock;
    std::condition_variable turned;
    std::vector<bool> ended;  // each job's turn had
    std::size_t next = 0;     // the first job whose turn has not ended
};

void endTurnLocked(ClaimOrder& order, std::size_t n)
{
    order.ended[n] = true;
    while (order.next < order.ended.size() && order.ended[order.next]) ++order.next;
    order.turned.notify_all();
}

// Ends job n's turn, whether it claimed or not (a job that fails before its claim must too, or
// the jobs after it would wait for ever); ending it again changes nothing.
void endTurn(ClaimOrder& order, std::size_t n)
{
    const std::lock_guard<std::mutex> locked(order.lock);
    endTurnLocked(order, n);
}

// Waits for job n's turn, claims the job's output folder and ends the turn. Jobs start in the
// order given (runInParallel), so every job waited for is running and soon reaches its own.
Result<ExportFolder> claimInTurn(ClaimOrder& order, std::size_t n, const JobSpec& job)
{
    std::unique_lock<std::mutex> locked(order.lock);
    order.turned.wait(locked, [&order, n] { return order.next == n; });
    Result<ExportFolder> claimed = claimExportFolder(job);
    endTurnLocked(order, n);
    return claimed;
}

// A job of a batch run: its position among the jobs, the order its folder is claimed in, and the
// folder it claimed until its export takes it (given back when the job fails before).
struct JobTurn {
    ClaimOrder& order;
    std::size_t n;
    std::optional<ExportFolder> unfilled = std::nullopt;
};

JobOutcome runJob(const std::string& jobPath, const BatchRequest& request, int threads, JobTurn& turn)
{
    JobOutcome outcome;
    const auto fail = [&outcome](const Failure& failure) {
        outcome.error = withCauseLine(failure);
        return outcome;
    };
    // A classic job run from another folder than its images': say where they are.
    const auto failToLoad = [&](const JobSpec& job, const Failure& failure) {
        if (!request.relativeToJob && takesPathsFromJobFolder(jobPath, job))
            return fail({failure.message, failure.cause + kBesideTheJobHint});
        return fail(failure);
    };
    const Result<JobSpec> job =
        readJob(jobPath, request.relativeToJob ? ClassicPaths::fromJobFolder : ClassicPaths::fromCurrentDirectory);
    if (!job) return fail(job.failure());
    // The folder is claimed now, before the work, so that the jobs get their names in the order
    // given however long each one takes; a claim that fails is told where the export would have
    // made the folder, so that an earlier mistake is still the one the job fails with.
    std::optional<Result<ExportFolder>> claim;  // none for --check, which writes nothing
    if (!request.check) {
        claim.emplace(claimInTurn(turn.order, turn.n, *job));
        if (*claim) turn.unfilled = **claim;
    }
    // The export takes the claimed folder: it fills it, or removes it with what it wrote.
    const auto exportIntoClaimed = [&](const std::vector<ExportFile>& files, int writeThreads) -> Result<std::string> {
        const Result<ExportFolder>& claimed = *claim;
        if (!claimed) return claimed.failure();
        turn.unfilled.reset();
        return exportFilesInto(*claimed, files, writeThreads);
    };
    // The drawing area only for a preview picture: it is 2.7 MiB of memory to clear.
    std::optional<DrawingArea> area;
    if (!request.previewPath.empty()) {
        Result<DrawingArea> opened = openPreview();
        if (!opened) return fail(opened.failure());
        area = std::move(*opened);
    }
    const ExportChoice choice{.format = request.format, .tiled = request.tiled, .godot = request.godot, .cells = request.cells};
    if (!area && terrainCount(*job) > 2) {
        // Many terrains: every level loaded, the atlas written a band of rows at a time.
        // Too big an atlas is refused once tile A's size is known, before the other levels load.
        const LevelRefusal tooBig = [](int terrains, int W, int H) {
            return terrainAtlasFits(terrains, W, H) ? std::string() : terrainAtlasTooBigMessage(terrains, W, H);
        };
        // The levels are prepared with alpha at once when the options already say the atlas is
        // PNG; only a job whose format comes from tile A's file may need them again.
        const bool alphaAhead = request.godot || request.format == ImageFormat::png;
        Result<LoadedLevels> levels = loadLevels(*job, alphaAhead, threadsForWork(sourceBytes(*job), kSourceBytesPerThread, threads),
                                                 SourceImages::intoGrids, request.check ? LevelRefusal{} : tooBig);
        if (!levels) return failToLoad(*job, levels.failure());
        std::vector<const Sources*> sources;
        for (const auto& level : levels->sources) {
            sources.push_back(level.get());
            for (const std::string& warning : level->warnings)
                if (std::find(outcome.warnings.begin(), outcome.warnings.end(), warning) == outcome.warnings.end())
                    outcome.warnings.push_back(warning);
        }
        const std::string seams = checkWarning(*job, sources, threads);
        if (request.check) {
            outcome.seams = seams.empty() ? "joins" : seams;
            return outcome;
        }
        if (!seams.empty()) outcome.warnings.push_back(seams);
        const ImageFormat format = request.format.value_or(sources.front()->tileAFormat);
        if (format == ImageFormat::png && !alphaAhead) {
            Result<TerrainLevels> withAlpha = levelsOf(*job, sources, true);
            if (!withAlpha) return fail(withAlpha.failure());
            levels->levels = std::move(*withAlpha);
        }
        const auto owner = std::make_shared<const LoadedLevels>(std::move(*levels));
        const std::size_t atlasPixels = static_cast<std::size_t>(atlasCellCount(owner->levels.terrains)) *
                                        static_cast<std::size_t>(owner->levels.W) * static_cast<std::size_t>(owner->levels.H);
        const int writeThreads = threadsForWork(atlasPixels, kAtlasPixelsPerThread, threads);
        const Result<std::vector<ExportFile>> files =
            terrainExportFiles(std::shared_ptr<const TerrainLevels>(owner, &owner->levels), *job, format, choice, writeThreads);
        if (!files) return fail(files.failure());
        const Result<std::string> folder = exportIntoClaimed(*files, writeThreads);
        if (!folder) return fail(folder.failure());
        outcome.folder = *folder;
        return outcome;
    }
    if (!area) {
        // No preview: each tile, and the atlas, goes to disk a band of rows at a time as it is
        // made, so that neither the twelve tiles nor the atlas is ever held whole.
        const Result<Sources> sources =
            loadSources(*job, threadsForWork(sourceBytes(*job), kSourceBytesPerThread, threads), SourceImages::intoGrids);
        if (!sources) return failToLoad(*job, sources.failure());
        outcome.warnings = sources->warnings;
        const bool png = request.format.value_or(sources->tileAFormat) == ImageFormat::png;
        Result<TileBands> bands = prepareTileBands(*job, *sources, png);
        if (!bands) return fail(bands.failure());
        const std::string seams = checkWarning(*job, {&*sources}, threads);
        if (request.check) {
            outcome.seams = seams.empty() ? "joins" : seams;
            return outcome;
        }
        if (!seams.empty()) outcome.warnings.push_back(seams);
        composeSquareOnce(*bands, threads);
        const Result<std::vector<ExportFile>> files = jobExportFiles(&*bands, choice);
        if (!files) return fail(files.failure());
        const std::size_t tilePixels = std::tuple_size_v<TransitionSet> * static_cast<std::size_t>(sources->W) * sources->H;
        const Result<std::string> folder = exportIntoClaimed(*files, threadsForWork(tilePixels, kTilePixelsPerThread, threads));
        if (!folder) return fail(folder.failure());
        outcome.folder = *folder;
        return outcome;
    }
    const Result<LoadedJob> loaded = loadJob(*job, threads);
    if (!loaded) return failToLoad(*job, loaded.failure());
    outcome.warnings = loaded->sources.warnings;
    if (const std::string seams = loadedSeamWarning(*loaded, threads); !seams.empty()) outcome.warnings.push_back(seams);
    const Result<std::vector<ExportFile>> files = jobExportFiles(&*loaded, choice, threads);
    if (!files) return fail(files.failure());
    const Result<std::string> folder = exportIntoClaimed(*files, threads);
    if (!folder) return fail(folder.failure());
    outcome.folder = *folder;
    if (area) {
        const FileWrite preview = writePreview(request.previewPath, request.previewFormat, *area, *loaded);
        if (!preview) outcome.error = withCauseLine({"can't write the preview '" + request.previewPath + "'!", preview.reason});
    }
    return outcome;
}

// A job whose run throws (no memory for a buffer, say) fails with that message, in its place
// among the others; the other jobs go on.
JobOutcome runJobOrFail(const std::string& jobPath, const BatchRequest& request, int threads, ClaimOrder& order, std::size_t n)
{
    JobTurn turn{order, n};
    JobOutcome outcome;
    try {
        outcome = runJob(jobPath, request, threads, turn);
    } catch (const std::exception& e) {
        outcome = {"", failureText(e)};
    }
    endTurn(order, n);
    if (turn.unfilled) outcome.unfilledFolder = turn.unfilled->path;
    return outcome;
}

// Where text names the job's file by its name as the place of the message (the job reader's
// "grass.quilt.toml:3: ...", the classic reader's "invalid job-file (grass.txt:1:4: ...)"): at
// the start of the text or after a "(" on its first line; npos when it does not.
std::size_t jobPlaceIn(const std::string& text, const std::string& name)
{
    if (name.empty()) return std::string::npos;
    const std::string place = name + ":";
    const std::size_t lineEnd = text.find_first_of("\r\n");
    for (std::size_t at = text.find(place); at != std::string::npos && at < lineEnd; at = text.find(place, at + 1))
        if (at == 0 || text[at - 1] == '(') return at;
    return std::string::npos;
}

// The text with the job's path as given in place of its file's name, where the text names the
// file as its place; nothing where it does not.
std::optional<std::string> withJobPath(const std::string& jobPath, const std::string& text)
{
    const std::string name = jobPath.substr(FileNameStart(jobPath));
    const std::size_t at = jobPlaceIn(text, name);
    if (at == std::string::npos) return std::nullopt;
    return text.substr(0, at) + jobPath + text.substr(at + name.size());
}

// Job n's message as shown: alone, as it is; among several jobs, naming the job once, by its
// path in place of the file's name where the text names it already, else in front of the text.
std::string namedForJob(const std::vector<std::string>& jobs, std::size_t n, const std::string& text)
{
    if (jobs.size() == 1) return text;
    return withJobPath(jobs[n], text).value_or(jobs[n] + ": " + text);
}

// A warning of job n likewise, "warning: " after the job's path in front and before the text
// that names the job in its own place.
std::string warningForJob(const std::vector<std::string>& jobs, std::size_t n, const std::string& warning)
{
    const std::optional<std::string> inPlace = jobs.size() == 1 ? warning : withJobPath(jobs[n], warning);
    return inPlace ? "warning: " + *inPlace : jobs[n] + ": warning: " + warning;
}

}  // namespace

namespace {

// The images a converted job names that are not there: the classic job's paths were taken from
// another folder than the one its images are in, most likely.
void warnOfMissingImages(const std::string& tomlJob)
{
    const Result<JobSpec> job = readJob(tomlJob);
    if (!job) return;
    const std::vector<std::string> paths = sourcePaths(*job);
    // A converted job has the two terrains of a classic one.
    for (std::size_t k = 0; k < std::min(paths.size(), job->imageOrigins.size()); ++k) {
        if (StampFile(paths[k]).exists) continue;
        const ImageOrigin& origin = job->imageOrigins[k];
        showMessage("warning", "warning: " + origin.at + ": no such file '" + origin.written + "'");
    }
}

}  // namespace

int runJobWriter(const BatchRequest& request)
{
    if (!StartDesktop()) {
        showMessage("error", "can't start");
        return 1;
    }
    const ClassicPaths classicPaths = request.relativeToJob ? ClassicPaths::fromJobFolder : ClassicPaths::fromCurrentDirectory;
    const Result<std::vector<std::string>> written =
        request.kind == BatchRequest::Kind::newJob       ? writeNewJob(request.newJob)
        : request.kind == BatchRequest::Kind::writeMasks ? writeJobMasks(request.masksFolder, request.jobPaths.front(), classicPaths)
                                                         : [&]() -> Result<std::vector<std::string>> {
            const Result<std::string> converted = convertClassicJob(
                request.jobPaths.front(), request.relativeToJob ? ClassicPaths::fromJobFolder : ClassicPaths::fromCurrentDirectory);
            if (!converted) return converted.failure();
            return std::vector<std::string>{*converted};
        }();
    int status = 0;
    if (written) {
        for (const std::string& path : *written) std::printf("%s\n", path.c_str());
        if (request.kind == BatchRequest::Kind::toToml) warnOfMissingImages(written->front());
    } else {
        showMessage("error", withCauseLine(written.failure()));
        status = 1;
    }
    if (!standardOutputWritten()) {
        showMessage("error", kCannotPrint);
        status = 1;
    }
    return endProgram(status);
}

int runBatch(const BatchRequest& request)
{
    if (!StartDesktop()) {
        showMessage("error", "can't start");
        return 1;
    }
    const int threads = batchThreads();
    const std::vector<std::string>& jobs = request.jobPaths;
    // Jobs side by side, each on its share of the threads; results shown in the order given, each
    // as soon as it and every job before it is done.
    const std::size_t together = std::min(jobs.size(), static_cast<std::size_t>(threads));
    const int threadsEach = std::max(1, threads / static_cast<int>(std::max<std::size_t>(together, 1)));
    std::vector<std::optional<JobOutcome>> outcomes(jobs.size());
    std::size_t shown = 0;
    bool anyFailed = false;
    std::mutex showing;
    ClaimOrder order;
    order.ended.assign(jobs.size(), false);
    runInParallel(jobs.size(), static_cast<int>(together), [&](std::size_t n) {
        JobOutcome outcome = runJobOrFail(jobs[n], request, threadsEach, order, n);
        const std::lock_guard<std::mutex> locked(showing);
        outcomes[n] = std::move(outcome);
        for (; shown < jobs.size() && outcomes[shown]; ++shown) {
            const JobOutcome& done = *outcomes[shown];
            for (const std::string& warning : done.warnings) showMessage("warning", warningForJob(jobs, shown, warning));
            if (!done.folder.empty()) std::printf("%s\n", folderPathWithoutDotSteps(done.folder).c_str());
            if (!done.seams.empty()) std::printf("%s\n", namedForJob(jobs, shown, done.seams).c_str());
            if (!done.seams.empty() && done.seams != "joins") anyFailed = true;
            if (done.error.empty()) continue;
            anyFailed = true;
            showMessage("error", namedForJob(jobs, shown, done.error));
        }
        std::fflush(stdout);
    });
    // A job that failed leaves nothing behind. The folders of those that failed after their
    // claims are removed only now, when no job is left to claim: a later job takes no name of
    // theirs, so each job's name is the same whichever of the others fails.
    for (std::size_t n = 0; n < jobs.size(); ++n) {
        if (!outcomes[n] || outcomes[n]->unfilledFolder.empty() || RemoveFolder(outcomes[n]->unfilledFolder)) continue;
        const std::string& folder = outcomes[n]->unfilledFolder;
        showMessage("error", namedForJob(jobs, n, "could not remove '" + WithPlatformSeparators(folder + kPathSeparator) + "'"));
        anyFailed = true;
    }
    if (!standardOutputWritten()) {
        showMessage("error", kCannotPrint);
        anyFailed = true;
    }
    return endProgram(anyFailed ? 1 : 0);
}
