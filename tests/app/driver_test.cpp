#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/driver.h"
#include "app/shared_options.h"
#include "app/desktop_ending.h"
#include "preview/preview_window.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::TempDir;

// Without a job on the command line the dialog asks for it: titled as the user (and the
// end-to-end tests) look for it, in the current directory with no name filled in, offering the
// job files; the path it answers is the job that runs, here a relative one taken from there.
TEST(Driver, TheJobDialogsAnswerIsTheJobThatRuns)
{
    TempDir dir;
    const Picture mask = fixtures::makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    fixtures::writeTileJob({.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4),
                            .masks = {mask, mask, {}}, .outputName = "picked"});
    std::filesystem::rename("job.txt", "picked.txt");
    scripted::reset();
    scripted::answerJobDialog("picked.txt");
    scripted::queueFrames({{{kScanF2}}, {}});
    EXPECT_EQ(runProgram(""), 0);

    const FileDialogSettings& asked = scripted::jobDialogSettingsSeen();
    EXPECT_EQ(asked.title, "select job");
    // The start folder is what comes before the last "/"; the rest is the name filled in.
    const std::size_t slash = asked.defaultPath.rfind('/');
    ASSERT_NE(slash, std::string::npos) << asked.defaultPath;
    EXPECT_TRUE(std::filesystem::equivalent(asked.defaultPath.substr(0, slash), dir.path)) << asked.defaultPath;
    EXPECT_EQ(asked.defaultPath.substr(slash + 1), "");
    // "description|pattern;pattern": one filter whose patterns take the job files of both
    // formats and leave their images and other TOML files out.
    const std::size_t bar = asked.fileTypes.find('|');
    ASSERT_NE(bar, std::string::npos) << asked.fileTypes;
    ASSERT_EQ(asked.fileTypes.find('|', bar + 1), std::string::npos) << asked.fileTypes;
    std::vector<std::string> endings;
    for (std::size_t start = bar + 1; start <= asked.fileTypes.size();) {
        const std::size_t end = std::min(asked.fileTypes.find(';', start), asked.fileTypes.size());
        const std::string pattern = asked.fileTypes.substr(start, end - start);
        ASSERT_TRUE(pattern.starts_with("*") && pattern.find_first_of("*?[", 1) == std::string::npos) << pattern;
        endings.push_back(pattern.substr(1));
        start = end + 1;
    }
    const auto offered = [&endings](const std::string& name) {
        return std::any_of(endings.begin(), endings.end(), [&name](const std::string& ending) { return name.ends_with(ending); });
    };
    for (const char* job : {"square-grass-sand.txt", "isometric-grass-sand.quilt.toml"}) EXPECT_TRUE(offered(job)) << job;
    for (const char* other : {"grass.png", "grass.bmp", "settings.toml"}) EXPECT_FALSE(offered(other)) << other;
    EXPECT_EQ(asked.defaultExtension, "") << "a typed name must come back as typed";

    EXPECT_TRUE(scripted::window().created);
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "images saved to\r\n" + fixtures::shownFolder(dir.path, "picked"));
}

TEST(Driver, RejectedJobsEndWithoutOpeningTheWindow)
{
    TempDir dir;
    fixtures::writeFile("bad.quilt.toml", "shape = \"iso\"\n");
    const struct {
        const char* dialogAnswer;
        const char* commandLineJob;
        const char* message;  // nullptr: no message at all
    } cases[] = {
        {"", "", nullptr},
        {"missing.txt", "", "can't open job-file"},
        {"bad.quilt.toml", "", "bad.quilt.toml:1: shape must be \"square\" or \"isometric\", not \"iso\""},
        {"", "missing.txt", "can't open job-file"},
        {"", "bad.quilt.toml", "bad.quilt.toml:1: shape must be \"square\" or \"isometric\", not \"iso\""},
    };
    for (const auto& c : cases) {
        scripted::reset();
        scripted::answerJobDialog(c.dialogAnswer);
        EXPECT_EQ(runProgram(c.commandLineJob), 0);
        EXPECT_FALSE(scripted::window().created) << (c.message ? c.message : "a cancel");
        const auto& messages = scripted::messages();
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages[0].title + ": " + messages[0].text, std::string("error: ") + c.message);
        }
    }
}

TEST(Driver, MissingTileAIsReportedOverTheOpenWindow)
{
    TempDir dir;
    JobSpec job;
    job.tileAPath = "nothing here.bmp";
    fixtures::writeFile("job.txt", fixtures::jobFileText(job));
    scripted::reset();
    scripted::answerJobDialog(dir.path + "/job.txt");
    EXPECT_EQ(runProgram(""), 0);
    EXPECT_TRUE(scripted::window().created);
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "can't load 'nothing here.bmp'!");
    EXPECT_EQ(scripted::frameCount(), 0u);
}

TEST(Driver, AJobOnTheCommandLineSkipsTheDialog)
{
    TempDir dir;
    const Picture mask = fixtures::makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    fixtures::writeTileJob({.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4),
                            .masks = {mask, mask, {}}});
    scripted::reset();
    scripted::answerJobDialog("missing.txt");  // would fail, were it asked
    scripted::queueFrames({{{kScanF2}}, {}});
    EXPECT_EQ(runProgram("job.txt"), 0);
    EXPECT_EQ(scripted::jobDialogSettingsSeen().title, "");
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "images saved to\r\n" + fixtures::shownFolder(dir.path, "grass"));
}

// A classic job picked in another folder with its images beside it, as the bundled examples are
// when the program starts in its own folder: on Windows the job's paths are taken from the job's
// folder, output included; on Linux they stay the current folder's. Images found from the
// current folder win on both.
TEST(Driver, AClassicJobsImagesBesideItAreFoundOnWindowsOnly)
{
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    TempDir dir;
    const Picture mask = fixtures::makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4),
                                  .masks = {mask, mask, {}}};
    std::filesystem::create_directory("jobs");
    std::filesystem::current_path("jobs");
    fixtures::writeTileJob(tiles);
    std::filesystem::current_path(dir.path);
    const struct {
        const char* name;
        bool imagesHereToo;
        std::string message;
    } cases[] = {
        {"images beside the job only", false,
         kWindows ? "images saved to\r\n" + fixtures::shownFolder(dir.path, "jobs/grass") : "can't load 'a.bmp'!"},
        {"images in the current folder too", true, "images saved to\r\n" + fixtures::shownFolder(dir.path, "grass")},
    };
    for (const auto& c : cases) {
        if (c.imagesHereToo) fixtures::writeTileJob(tiles);
        scripted::reset();
        scripted::answerJobDialog(dir.path + "/jobs/job.txt");  // the dialog answers absolute paths
        scripted::queueFrames({{{kScanF2}}, {}});
        EXPECT_EQ(runProgram(""), 0) << c.name;
        std::filesystem::current_path(dir.path);
        ASSERT_EQ(scripted::messages().size(), 1u) << c.name;
        EXPECT_EQ(scripted::messages()[0].text, c.message) << c.name;
    }
}

// --relative-to-job with a relative job path needs the current directory to make it absolute;
// without one (it was removed) the program says so, rather than read the job under "/".
TEST(Driver, NoCurrentDirectoryForARelativeJob)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not let the current directory be removed";
#else
    TempDir dir;
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(dir.path + "/gone");
    scripted::reset();
    ProgramRequest request;
    request.kind = ProgramRequest::Kind::run;
    request.jobPath = "job.txt";
    request.relativeToJob = true;
    EXPECT_EQ(runProgram(request), 0);
    std::filesystem::current_path(dir.path);
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].title + ": " + scripted::messages()[0].text, "error: can't find the current directory");
    EXPECT_FALSE(scripted::window().created);
#endif
}

// The last resort of both programs' main: a failure thrown past everything else becomes one
// message titled "error" and status 1.
TEST(Driver, AThrowLeftToMainEndsWithOneMessage)
{
    const struct {
        const char* name;
        std::function<int()> run;
        int status;
        const char* message;  // nullptr: none
    } cases[] = {
        {"a normal end", [] { return 2; }, 2, nullptr},
        {"no memory", []() -> int { throw std::bad_alloc(); }, 1, "not enough memory"},
        {"a std::exception", []() -> int { throw std::runtime_error("the disk fell off"); }, 1, "the disk fell off"},
        {"a system error, in the system's words",
         []() -> int { throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "can't write 'atlas.png'"); }, 1,
         "can't write 'atlas.png': No space left on device"},
        {"anything else", []() -> int { throw 42; }, 1, "unknown failure"},
    };
    for (const auto& c : cases) {
        scripted::reset();
        EXPECT_EQ(runToTheEnd(c.run), c.status) << c.name;
        const auto& messages = scripted::messages();
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(messages[0].title + ": " + messages[0].text, std::string("error: ") + c.message) << c.name;
        }
    }
}

TEST(Driver, CommandLine)
{
    using Kind = ProgramRequest::Kind;
    const struct {
        std::vector<std::string> arguments;
        Kind kind;
        const char* job;
        bool relativeToJob = false;
    } cases[] = {
        {{}, Kind::run, ""},
        {{"job.txt"}, Kind::run, "job.txt"},
        {{"--", "--help"}, Kind::run, "--help"},
        {{"-"}, Kind::run, "-"},
        {{"--help"}, Kind::help, ""},
        {{"--version"}, Kind::version, ""},
        {{""}, Kind::usageError, ""},
        {{"a.txt", "b.txt"}, Kind::usageError, ""},
        {{"--tiled", "job.txt"}, Kind::usageError, ""},
        {{"--help", "job.txt"}, Kind::usageError, ""},
    };
    for (const auto& c : cases) {
        const ProgramRequest request = parseProgramArguments(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << shown;
        EXPECT_EQ(request.jobPath, c.job) << shown;
        EXPECT_EQ(request.relativeToJob, c.relativeToJob) << shown;
        EXPECT_EQ(request.problem.empty(), c.kind != Kind::usageError) << shown;
    }

    // The program itself answers these without a display.
    TempDir dir;
    const ProgramRun help = runProgram(QF_DESKTOP_PROGRAM, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kProgramUsage);
    const ProgramRun version = runProgram(QF_DESKTOP_PROGRAM, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quiltforge ", 0), 0u) << version.out;
    const ProgramRun wrong = runProgram(QF_DESKTOP_PROGRAM, {"--bogus"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, usageErrorText("quiltforge", "unknown option --bogus", kProgramUsage));
}

}  // namespace
