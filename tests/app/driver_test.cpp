#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/driver.h"
#include "preview/preview_window.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::TempDir;

TEST(Driver, JobDialogSettings)
{
    const FileDialogSettings settings = jobDialogSettings();
    EXPECT_EQ(settings.title, "select job");
    EXPECT_EQ(settings.defaultPath, "./");  // starts in the current directory, empty name
    EXPECT_EQ(settings.fileTypes, "*.txt|*.txt");
    EXPECT_EQ(settings.defaultExtension, "");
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
    EXPECT_EQ(wrong.err, std::string("quiltforge: unknown option --bogus\n") + kProgramUsage);
}

}  // namespace
