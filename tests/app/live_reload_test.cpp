// The preview follows saves of the job file and its images: the watch's timing, and whole runs
// of the program on the scripted backend whose files change between frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/driver.h"
#include "app/job_file.h"
#include "app/live_reload.h"
#include "image/bmp_write.h"
#include "platform/folders.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;
using fixtures::TempDir;
using fixtures::withoutSeamWarnings;
using scripted::FrameInput;

// Green (tile B) left of the column, red (tile A) from it on.
Picture splitMask(int W, int H, int column)
{
    return makePicture(W, H, [=](int x, int) { return x < column ? greenKey : redKey; });
}

fixtures::TileJob squareJob(int column)
{
    return {.tileA = synth_pictures::tileA(8, 8), .tileB = synth_pictures::tileB(8, 8),
            .masks = {splitMask(8, 8, column), splitMask(8, 8, column / 2), {}}};
}

// The job in job.txt as the files on disk are now, loaded.
LoadedJob jobOnDisk()
{
    const Result<JobSpec> job = readJobFile("job.txt");
    if (!job) throw std::runtime_error(job.error);
    Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

// The window's steady picture, with the strip of the job's own warnings (these masks seldom join).
Picture steadyPicture(const LoadedJob& shown)
{
    DrawingArea area = *OpenDrawingArea(kPreviewWidth, kPreviewHeight);
    return frame_reference::withWarningStrip(steadyFramePicture(area, shown), shown);
}

// Frames that do nothing: each waits as the idle loop does, so the clock moves 50 ms a frame.
std::vector<FrameInput> idleFrames(int count)
{
    return std::vector<FrameInput>(static_cast<std::size_t>(count));
}

std::vector<FrameInput> operator+(std::vector<FrameInput> a, const std::vector<FrameInput>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

FrameInput doing(std::function<void()> change)
{
    FrameInput frame;
    frame.beforeFrame = std::move(change);
    return frame;
}

std::string tileFile(const std::string& folder, int n)
{
    return folder + "/" + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
}

void expectFolderHolds(const std::string& folder, const LoadedJob& shown)
{
    for (int n = 0; n < 12; ++n) {
        const std::vector<std::uint8_t> expected = encodeBmp24(SpritePicture(shown.cells[static_cast<std::size_t>(n)]));
        EXPECT_EQ(fixtures::readFile(tileFile(folder, n)), std::string(expected.begin(), expected.end()))
            << tileFile(folder, n);
    }
}

TEST(JobWatch, AChangeIsDueOnceTheFilesHaveBeenStill)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        // Stamps are as fine as the file system's clock: the test changes the size as well, as
        // two saves a few milliseconds apart would change the time.
        {"written in place", [] { fixtures::writeBmp("mask0.bmp", splitMask(9, 8, 2)); }},
        {"replaced by a rename",
         [] {
             fixtures::writeBmp("mask0.bmp.new", splitMask(8, 8, 2));
             fs::rename("mask0.bmp.new", "mask0.bmp");
         }},
        {"deleted and written again",
         [] {
             fs::remove("mask1.bmp");
             fixtures::writeBmp("mask1.bmp", splitMask(8, 8, 1));
         }},
        {"deleted", [] { fs::remove("b.bmp"); }},
        {"the job file", [] { fixtures::writeFile("job.txt", fixtures::readFile("job.txt") + "\n"); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const JobSpec job = fixtures::writeTileJob(squareJob(4));
        JobWatch watch = watchJob("job.txt", job, 0);
        EXPECT_FALSE(reloadDue(watch, 100)) << c.name;  // nothing changed
        c.change();
        EXPECT_FALSE(reloadDue(watch, 120)) << c.name;  // too soon to look again
        EXPECT_FALSE(reloadDue(watch, 150)) << c.name;  // seen now, not yet still
        EXPECT_FALSE(reloadDue(watch, 299)) << c.name;
        EXPECT_TRUE(reloadDue(watch, 300)) << c.name;
        // Only the watch matters here; a deleted image fails the reload itself.
        static_cast<void>(reloadJob(watch, 300));
        EXPECT_FALSE(reloadDue(watch, 1000)) << c.name;  // nothing changed since the reload
    }
}

TEST(JobWatch, ASecondChangeRestartsTheWait)
{
    TempDir dir;
    JobWatch watch = watchJob("job.txt", fixtures::writeTileJob(squareJob(4)), 0);
    fixtures::writeBmp("mask0.bmp", splitMask(9, 8, 2));
    EXPECT_FALSE(reloadDue(watch, 100));
    fixtures::writeBmp("mask0.bmp", splitMask(10, 8, 2));  // the paint program's second piece
    EXPECT_FALSE(reloadDue(watch, 200));
    EXPECT_FALSE(reloadDue(watch, 300));
    EXPECT_TRUE(reloadDue(watch, 350));
}

TEST(JobWatch, AfterAReloadItFollowsTheImagesOfTheNewJob)
{
    TempDir dir;
    JobWatch watch = watchJob("job.txt", fixtures::writeTileJob(squareJob(4)), 0);
    fixtures::writeBmp("other.bmp", splitMask(8, 8, 6));
    JobSpec job = *readJobFile("job.txt");
    job.maskPath[0] = "other.bmp";
    fixtures::writeFile("job.txt", fixtures::jobFileText(job));
    EXPECT_FALSE(reloadDue(watch, 100));
    ASSERT_TRUE(reloadDue(watch, 250));
    ASSERT_TRUE(reloadJob(watch, 250));
    fixtures::writeBmp("mask0.bmp", splitMask(9, 8, 1));  // no longer part of the job
    EXPECT_FALSE(reloadDue(watch, 500));
    fixtures::writeBmp("other.bmp", splitMask(9, 8, 1));
    EXPECT_FALSE(reloadDue(watch, 550));
    EXPECT_TRUE(reloadDue(watch, 700));
}

TEST(LiveReload, TheFrameAfterASaveShowsTheNewTiles)
{
    TempDir dir;
    fixtures::writeTileJob(squareJob(4));
    const Picture before = steadyPicture(jobOnDisk());
    std::int64_t savedAt = 0;
    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing([&] {
                              fixtures::writeBmp("mask0.bmp", splitMask(8, 8, 2));
                              savedAt = scripted::now();
                          })} +
                          idleFrames(20));
    EXPECT_EQ(runProgram("job.txt"), 0);
    ASSERT_EQ(scripted::frameCount(), 3u);  // black, steady, and the new tiles: nothing more
    const auto& frames = scripted::presentedFrames();
    EXPECT_TRUE(samePicture(before, frames[1], "reload-before"));
    EXPECT_TRUE(samePicture(steadyPicture(jobOnDisk()), frames[2], "reload-after"));
    EXPECT_LE(scripted::presentedTimes()[2] - savedAt, 500);
    EXPECT_TRUE(scripted::messages().empty());
    EXPECT_TRUE(withoutSeamWarnings(scripted::titlesSet(), kPreviewTitle).empty());
}

TEST(LiveReload, AFailedReloadKeepsTheTilesAndSaysWhyInTheTitle)
{
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* reason;           // as the title shows it
        const char* lines = nullptr;  // as the window shows it, when it breaks the line
    } cases[] = {
        {"a mask cut short in the middle of a save",
         [] { fixtures::writeFile("mask0.bmp", fixtures::readFile("mask0.bmp").substr(0, 60)); },
         "can't load 'mask0.bmp'!"},
        {"a mask deleted", [] { fs::remove("mask1.bmp"); }, "can't load 'mask1.bmp'!"},
        {"a job file without its magic line, read as TOML", [] { fixtures::writeFile("job.txt", "job\n"); },
         "invalid job-file (job.txt:1:4: Error while parsing key-value pair: expected '=', saw '\\n')"},
        {"the job file gone", [] { fs::remove("job.txt"); }, "can't open job-file"},
        {"tile A no longer square", [] { fixtures::writeBmp("a.bmp", synth_pictures::tileA(8, 6)); },
         "width and heigh are different or 'isometric' is invalid.",
         "width and heigh are different\r\nor 'isometric' is invalid."},
        {"a job naming an image that is not there",
         [] {
             JobSpec job = *readJobFile("job.txt");
             job.tileBPath = "nowhere.bmp";
             fixtures::writeFile("job.txt", fixtures::jobFileText(job));
         },
         "can't load 'nowhere.bmp'!"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fixtures::writeTileJob(squareJob(4));
        const LoadedJob good = jobOnDisk();
        std::map<std::string, std::string> saved;
        for (const char* name : {"job.txt", "a.bmp", "b.bmp", "mask0.bmp", "mask1.bmp"}) saved[name] = fixtures::readFile(name);
        const auto repair = [&saved] {
            for (const auto& [name, bytes] : saved) fixtures::writeFile(name, bytes);
        };
        scripted::reset();
        scripted::queueFrames(idleFrames(2) + std::vector{doing(c.spoil)} + idleFrames(10) +
                              std::vector<FrameInput>{{{kScanF2}}, {}, doing(repair)} + idleFrames(10));
        EXPECT_EQ(runProgram("job.txt"), 0) << c.name;
        const std::vector<std::string> titles = {std::string(kPreviewTitle) + "  " + c.reason, kPreviewTitle};
        EXPECT_EQ(withoutSeamWarnings(scripted::titlesSet(), kPreviewTitle), titles) << c.name;
        // The failure kept the picture and put its reason over the top of the window; the good files
        // again took it away.
        ASSERT_EQ(scripted::frameCount(), 4u) << c.name;
        const auto& frames = scripted::presentedFrames();
        DrawingArea area = *OpenDrawingArea(kPreviewWidth, kPreviewHeight);
        const Picture steady = steadyFramePicture(area, good);
        const Picture kept = frame_reference::withWarningStrip(steady, good, {c.lines ? c.lines : c.reason});
        EXPECT_TRUE(samePicture(kept, frames[2], "kept")) << c.name;
        EXPECT_TRUE(samePicture(frames[1], frames[3], "repaired")) << c.name;
        // F2 while the reason showed saved the tiles on screen; no other box was opened.
        ASSERT_EQ(scripted::messages().size(), 1u) << c.name;
        EXPECT_EQ(scripted::messages()[0].text, "images saved to\r\n" + fixtures::shownFolder(dir.path, "grass")) << c.name;
        expectFolderHolds("grass", good);
    }
}

// F2 that saves nothing keeps its box and puts the reason, with what stood in the way, in the
// title after a failed reload's; a save that works, or a reload that does, takes it away.
TEST(LiveReload, AFailedSaveSaysWhyInTheTitle)
{
    const std::string title = kPreviewTitle;
    const std::string saveReason = "file- or directory-error while saving. nothing saved. 'grass' is a file, not a folder";
    const auto clearTheWay = [] { fs::remove("grass"); };
    const auto restoreMask = [] { fixtures::writeBmp("mask1.bmp", splitMask(8, 8, 2)); };
    const struct {
        const char* name;
        std::vector<FrameInput> frames;  // after two idle frames; "grass" is a file at first
        std::vector<std::string> titles;
        std::size_t boxes;
    } cases[] = {
        {"then a save that works",
         std::vector<FrameInput>{{{kScanF2}}, {}, doing(clearTheWay), {{kScanF2}}, {}} + idleFrames(4),
         {title + "  " + saveReason, title}, 2},
        {"after a failed reload, then a reload that works",
         std::vector{doing([] { fs::remove("mask1.bmp"); })} + idleFrames(10) +
             std::vector<FrameInput>{{{kScanF2}}, {}, doing(restoreMask)} + idleFrames(10),
         {title + "  can't load 'mask1.bmp'!", title + "  can't load 'mask1.bmp'!  " + saveReason, title},
         1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fixtures::writeTileJob(squareJob(4));
        fixtures::writeFile("grass", "a file, not a folder");
        scripted::reset();
        scripted::queueFrames(idleFrames(2) + c.frames);
        EXPECT_EQ(runProgram("job.txt"), 0) << c.name;
        EXPECT_EQ(withoutSeamWarnings(scripted::titlesSet(), kPreviewTitle), c.titles) << c.name;
        ASSERT_EQ(scripted::messages().size(), c.boxes) << c.name;
        EXPECT_EQ(scripted::messages()[0].text, "file- or directory-error while saving.\r\nnothing saved.") << c.name;
    }
}

// A mask smaller than tile A is named after the title from the first frame on, and no longer
// once a save gives it tile A's size; no box is opened for it.
TEST(LiveReload, AnImageSmallerThanTileAIsNamedInTheTitle)
{
    TempDir dir;
    fixtures::writeTileJob(squareJob(4));
    fixtures::writeBmp("mask1.bmp", splitMask(5, 7, 2));
    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing([] { fixtures::writeBmp("mask1.bmp", splitMask(8, 8, 2)); })} +
                          idleFrames(10));
    EXPECT_EQ(runProgram("job.txt"), 0);
    const std::vector<std::string> titles = {
        std::string(kPreviewTitle) + "  warning: mask 1 'mask1.bmp' is 5 x 7, smaller than tile A's 8 x 8", kPreviewTitle};
    EXPECT_EQ(withoutSeamWarnings(scripted::titlesSet(), kPreviewTitle), titles);
    EXPECT_TRUE(scripted::messages().empty());
}

TEST(LiveReload, ANewSizeShapeAndOutputNameAreFollowedAndF2WritesTheNewTiles)
{
    TempDir dir;
    fixtures::writeTileJob(squareJob(4));
    const auto makeIsometric = [] {
        const auto mask = [](int column) { return splitMask(16, 8, column); };
        fixtures::TileJob iso = {.tileA = synth_pictures::tileA(16, 8), .tileB = synth_pictures::tileB(16, 8),
                                 .masks = {mask(8), mask(4), mask(12)}, .isometric = 1, .rowShift = 1,
                                 .outputName = "sand"};
        fixtures::writeTileJob(iso);
    };
    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing(makeIsometric)} + idleFrames(10) +
                          std::vector<FrameInput>{{{kScanF2}}, {}});
    EXPECT_EQ(runProgram("job.txt"), 0);
    const LoadedJob now = jobOnDisk();
    ASSERT_EQ(scripted::frameCount(), 3u);
    EXPECT_TRUE(samePicture(steadyPicture(now), scripted::presentedFrames()[2], "isometric-now"));
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "images saved to\r\n" + fixtures::shownFolder(dir.path, "sand"));
    expectFolderHolds("sand", now);
    EXPECT_FALSE(fs::exists("grass"));
}

// --relative-to-job: a job given by a relative path from elsewhere finds its images beside it,
// saves beside it, and is still followed after the current directory changed; without the
// option the same job looks for its images in the current directory (on Linux: on Windows it
// takes its own folder, as its images are not found from the current one).
TEST(LiveReload, RelativeToJobTakesPathsAgainstTheJobsFolder)
{
    TempDir dir;
    fs::create_directory("jobs");
    fs::current_path("jobs");
    fixtures::writeTileJob(squareJob(4));
    const Picture before = steadyPicture(jobOnDisk());
    fixtures::writeBmp("mask0-after.bmp", splitMask(8, 8, 2));
    fs::current_path(dir.path);

    scripted::reset();
    EXPECT_EQ(runProgram("jobs/job.txt"), 0);
#ifdef _WIN32
    EXPECT_TRUE(scripted::messages().empty()) << scripted::messages()[0].text;
    fs::current_path(dir.path);
#else
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text.rfind("can't load '", 0), 0u) << scripted::messages()[0].text;
#endif

    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing([&] {
                              fs::rename(dir.path + "/jobs/mask0-after.bmp", dir.path + "/jobs/mask0.bmp");
                          })} +
                          idleFrames(20) + std::vector<FrameInput>{{{kScanF2}}, {}});
    ProgramRequest request = parseProgramArguments({"--relative-to-job", "jobs/job.txt"});
    EXPECT_EQ(runProgram(request), 0);
    const std::string jobs = fixtures::shownFolder(dir.path, "jobs");  // with the platform's separators
    EXPECT_EQ(CurrentDirectory().value, jobs);
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "images saved to\r\n" + jobs + "grass" + kPathSeparator);
    const auto& frames = scripted::presentedFrames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(samePicture(before, frames[1], "relative-to-job-before"));
    EXPECT_TRUE(samePicture(steadyPicture(jobOnDisk()), frames.back(), "relative-to-job-after"));
    EXPECT_NE(before.pixels, frames.back().pixels);  // the reload did show the new mask
}

}  // namespace

namespace {

// Tiles that do not join are named after the title, and no longer once a save makes them join.
TEST(LiveReload, TilesThatDoNotJoinAreNamedInTheTitle)
{
    TempDir dir;
    fixtures::writeTileJob(squareJob(4));
    // Tile B in the south-west quarter: with mask 0 cut at the middle, the set joins.
    const Picture corner = makePicture(8, 8, [](int x, int y) { return x < 4 && y >= 4 ? greenKey : redKey; });
    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing([&] { fixtures::writeBmp("mask1.bmp", corner); })} + idleFrames(10));
    EXPECT_EQ(runProgram("job.txt"), 0);
    const std::vector<std::string> titles = {
        std::string(kPreviewTitle) +
            "  warning: tiles do not join: mask 1 is tile B all along the east edge where mask 1 is tile A all along it (tiles 05 and 08)",
        kPreviewTitle};
    EXPECT_EQ(scripted::titlesSet(), titles);
    EXPECT_TRUE(scripted::messages().empty());
}

}  // namespace

namespace {

// Generated masks come from the job file: a save with another seed shows tiles of other masks,
// those the job now makes, and they still join.
TEST(LiveReload, ASaveOfAJobWithGeneratedMasksMakesThemAgain)
{
    TempDir dir;
    fixtures::writeBmp("a.bmp", synth_pictures::tileA(16, 16));
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(16, 16));
    const auto jobText = [](int seed) {
        return "shape = \"square\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\n"
               "masks = { generate = \"wavy\", roughness = 1, seed = " + std::to_string(seed) + " }\n";
    };
    fixtures::writeFile("job.quilt.toml", jobText(1));
    const auto loadedNow = [] {
        const Result<JobSpec> job = readJob("job.quilt.toml");
        if (!job) throw std::runtime_error(job.error);
        Result<LoadedJob> loaded = loadJob(*job);
        if (!loaded) throw std::runtime_error(loaded.error);
        return std::move(*loaded);
    };
    const Picture before = steadyPicture(loadedNow());
    scripted::reset();
    scripted::queueFrames(idleFrames(2) + std::vector{doing([&] { fixtures::writeFile("job.quilt.toml", jobText(2)); })} +
                          idleFrames(20));
    EXPECT_EQ(runProgram("job.quilt.toml"), 0);
    ASSERT_EQ(scripted::frameCount(), 3u);
    const auto& frames = scripted::presentedFrames();
    const Picture after = steadyPicture(loadedNow());
    EXPECT_TRUE(samePicture(before, frames[1], "generated-before"));
    EXPECT_TRUE(samePicture(after, frames[2], "generated-after"));
    EXPECT_NE(before.pixels, after.pixels);
    EXPECT_TRUE(scripted::titlesSet().empty());  // both sets join
}

}  // namespace

namespace {

// Every terrain's tile and drawn masks are watched; generated ones and masks taken from below
// name no file.
TEST(LiveReload, WatchesTheImagesOfEveryTerrain)
{
    JobSpec job;
    job.tileAPath = "a.png";
    job.tileBPath = "b.png";
    job.maskPath = {"w.png", "s.png", ""};
    job.upperTerrains = {{.tilePath = "c.png", .maskPath = {"cw.png", "cs.png", ""}, .ownMasks = true},
                         {.tilePath = "d.png"},
                         {.tilePath = "e.png", .generatedMasks = GeneratedMasks{}, .ownMasks = true}};
    const JobWatch watch = watchJob("job.quilt.toml", job, 0);
    EXPECT_EQ(watch.paths, (std::vector<std::string>{"job.quilt.toml", "a.png", "b.png", "w.png", "s.png", "c.png", "cw.png",
                                                     "cs.png", "d.png", "e.png"}));
}

TEST(LiveReload, WatchesEveryFileOfTheVariantLists)
{
    JobSpec job;
    job.tileAPath = "a1.png";
    job.tileBPath = "b.png";
    job.maskPath = {"w1.png", "s.png", ""};
    job.variants.count = 3;
    // Terrain 1 lists a file twice; terrain 2's west mask has two files.
    job.variants.tiles = {{.paths = {"a1.png", "a2.png", "a1.png"}}, {}};
    job.variants.masks = {{}, {{{.paths = {"w1.png", "w2.png"}}, {}, {}}}};
    const JobWatch watch = watchJob("job.quilt.toml", job, 0);
    EXPECT_EQ(watch.paths, (std::vector<std::string>{"job.quilt.toml", "a1.png", "b.png", "w1.png", "s.png", "a2.png", "w2.png"}));
}

}  // namespace
