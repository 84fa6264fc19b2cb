#include "app/batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "app/batch_preview.h"
#include "app/ending.h"
#include "app/job_file.h"
#include "app/job_folder.h"
#include "export/atlas.h"
#include "export/job_files.h"
#include "export/output_folder.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"
#include "platform/ordered_work.h"
#include "platform/work_threads.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/terrain_levels.h"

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
// kSourceBytesPerThread of them, cells composed from the grids made on one for every
// kTilePixelsPerThread of them.
constexpr std::size_t kSourceBytesPerThread = std::size_t{64} << 10;
constexpr std::size_t kTilePixelsPerThread = std::size_t{32} << 10;
// Cells copied from their levels' cells are made a row of cells at a time, each row a parallel
// step of small cells, and then deflated: a thread pays for itself only for every
// kAtlasPixelsPerThread of their pixels, and each one more is one more to wait for at every step.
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
        Result<DrawingArea> opened = openPreviewPicture(request.previewPath);
        if (!opened) return fail(opened.failure());
        area = std::move(*opened);
    }
    const ExportChoice choice{.format = request.format, .tiled = request.tiled, .godot = request.godot, .cells = request.cells};
    // A set whose atlas is written refuses too big an atlas once tile A's size is known, before
    // the other levels load.
    const LevelRefusal tooBig = [&choice](const TerrainSet& set) {
        const bool withAtlas = !twelveTiles(set) || choice.tiled || choice.godot;
        if (!withAtlas || terrainAtlasFits(set)) return std::string();
        // The twelve tiles' message counts their 4 x 4 atlas: a set of one variant that does not move.
        return twelveTiles(set) && set.variants == 1 && set.frames == 1 ? atlasTooBigMessage(choice, set.W, set.H) : terrainAtlasTooBigMessage(set);
    };
    if (!area) {
        // No preview: every level loaded, each cell and the atlas written a band of rows at a
        // time as they are made, so that neither the tiles nor the atlas is ever held whole.
        // The levels are prepared with alpha at once when the options already say a file is
        // PNG; only a job whose format comes from tile A's file may need them again.
        const bool alphaAhead = request.godot || request.format == ImageFormat::png;
        Result<LoadedLevels> levels = loadLevels(*job, alphaAhead, threadsForWork(sourceBytes(*job), kSourceBytesPerThread, threads),
                                                 SourceImages::intoGrids, request.check ? LevelRefusal{} : tooBig);
        if (!levels) return failToLoad(*job, levels.failure());
        const std::vector<const Sources*> sources = levels->levelSources;
        outcome.warnings = levelWarnings(sources);
        const std::string seams = checkWarning(*job, sources, threads);
        if (request.check) {
            outcome.seams = seams.empty() ? "joins" : seams;
            return outcome;
        }
        if (!seams.empty()) outcome.warnings.push_back(seams);
        const ImageFormat format = request.format.value_or(sources.front()->tileAFormat);
        if (format == ImageFormat::png && !alphaAhead) {
            Result<TerrainLevels> withAlpha = levelsOf(*job, sources, {.withAlpha = true});
            if (!withAlpha) return fail(withAlpha.failure());
            levels->levels = std::move(*withAlpha);
        }
        const TerrainSet set = setBands(levels->levels).set;
        // The twelve tiles' files read level 1's bands.
        if (twelveTiles(set)) composeSquareOnce(levels->levels.bands.front(), threads);
        const auto owner = std::make_shared<const LoadedLevels>(std::move(*levels));
        // Cells made once from the levels' cells are copies; cells composed from the grids cost
        // a thread for fewer pixels.
        const std::size_t setPixels =
            static_cast<std::size_t>(cellCount(set)) * static_cast<std::size_t>(set.W) * static_cast<std::size_t>(set.H);
        const int writeThreads = threadsForWork(setPixels, owner->levels.cells ? kAtlasPixelsPerThread : kTilePixelsPerThread, threads);
        const Result<std::vector<ExportFile>> files =
            jobExportFiles(JobLevels{&*job, std::shared_ptr<const TerrainLevels>(owner, &owner->levels)}, choice, writeThreads);
        if (!files) return fail(files.failure());
        const Result<std::string> folder = exportIntoClaimed(*files, writeThreads);
        if (!folder) return fail(folder.failure());
        outcome.folder = *folder;
        return outcome;
    }
    const Result<LoadedJob> loaded = loadJob(*job, threads, {}, tooBig);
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
void warnOfMissingImages(const std::string& tomlJob, const BatchReporter& reporter)
{
    const Result<JobSpec> job = readJob(tomlJob);
    if (!job) return;
    const std::vector<std::string> paths = sourcePaths(*job);
    // A converted job has the two terrains of a classic one.
    for (std::size_t k = 0; k < std::min(paths.size(), job->imageOrigins.size()); ++k) {
        if (StampFile(paths[k]).exists) continue;
        const ImageOrigin& origin = job->imageOrigins[k];
        reporter.message("warning: " + origin.at + ": no such file '" + origin.written + "'");
    }
}

// Job n's outcome told: its warnings, its folder or --check's verdict, its error. Whether the
// job counts as failed.
bool tellOutcome(const BatchReporter& reporter, const std::vector<std::string>& jobs, std::size_t n, const JobOutcome& done)
{
    for (const std::string& warning : done.warnings) reporter.message(warningForJob(jobs, n, warning));
    if (!done.folder.empty()) reporter.result(folderPathWithoutDotSteps(done.folder));
    if (!done.seams.empty()) reporter.result(namedForJob(jobs, n, done.seams));
    if (!done.error.empty()) reporter.message(namedForJob(jobs, n, done.error));
    return !done.error.empty() || (!done.seams.empty() && done.seams != "joins");
}

}  // namespace

int runJobWriter(const BatchRequest& request, const BatchReporter& reporter)
{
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
        for (const std::string& path : *written) reporter.result(path);
        if (request.kind == BatchRequest::Kind::toToml) warnOfMissingImages(written->front(), reporter);
    } else {
        reporter.message(withCauseLine(written.failure()));
        status = 1;
    }
    if (!reporter.resultsKept()) {
        reporter.message(kCannotPrint);
        status = 1;
    }
    return status;
}

int runBatch(const BatchRequest& request, const BatchReporter& reporter)
{
    const int threads = batchThreads();
    const std::vector<std::string>& jobs = request.jobPaths;
    // Jobs side by side, each on its share of the threads; their outcomes told from this thread
    // in the order given, each as soon as it and every job before it is done.
    const std::size_t together = std::min(jobs.size(), static_cast<std::size_t>(threads));
    const int threadsEach = std::max(1, threads / static_cast<int>(std::max<std::size_t>(together, 1)));
    std::vector<JobOutcome> outcomes(jobs.size());
    bool anyFailed = false;
    ClaimOrder order;
    order.ended.assign(jobs.size(), false);
    runThenTellInOrder(
        jobs.size(), static_cast<int>(together),
        [&](std::size_t n) { outcomes[n] = runJobOrFail(jobs[n], request, threadsEach, order, n); },
        [&](std::size_t n) { anyFailed = tellOutcome(reporter, jobs, n, outcomes[n]) || anyFailed; });
    // A job that failed leaves nothing behind. The folders of those that failed after their
    // claims are removed only now, when no job is left to claim: a later job takes no name of
    // theirs, so each job's name is the same whichever of the others fails.
    for (std::size_t n = 0; n < jobs.size(); ++n) {
        if (outcomes[n].unfilledFolder.empty() || RemoveFolder(outcomes[n].unfilledFolder)) continue;
        const std::string& folder = outcomes[n].unfilledFolder;
        reporter.message(namedForJob(jobs, n, "could not remove '" + WithPlatformSeparators(folder + kPathSeparator) + "'"));
        anyFailed = true;
    }
    if (!reporter.resultsKept()) {
        reporter.message(kCannotPrint);
        anyFailed = true;
    }
    return anyFailed ? 1 : 0;
}
