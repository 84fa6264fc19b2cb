/*
 * Checks what a run does with the job dialog: the settings it opens with, and what is reported for
 * each answer. The answer is scripted before runProgram, which the death tests run in a child
 * process because it is expected to exit; EXPECT_EXIT then matches the exit code and the child's
 * stderr.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_desktop.h"

namespace {

using fixtures::TempDir;
using testing::AllOf;
using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::Not;

TEST(Driver, JobDialogSettings)
{
    const FileDialogSettings settings = jobDialogSettings();
    EXPECT_EQ(settings.title, "select job");
    EXPECT_EQ(settings.defaultPath, "./");  // starts in the current directory, empty name
    EXPECT_EQ(settings.fileTypes, "*.txt|*.txt");
    EXPECT_EQ(settings.defaultExtension, "");
}

TEST(DriverDeathTest, RejectedJobsEndWithoutOpeningTheWindow)
{
    TempDir dir;
    fixtures::writeFile("bad.txt", "_33vt+ \n");
    const struct {
        const char* answer;
        const char* message;  // nullptr: no message at all
    } cases[] = {
        {"", nullptr},
        {"missing.txt", "[error] can't open job-file"},
        {"bad.txt", "[error] invalid job-file"},
    };
    for (const auto& c : cases) {
        scripted::reset();
        scripted::answerJobDialog(c.answer);
        // Without "[window]" in the output no window was opened; an empty answer must print no
        // bracketed tag at all.
        if (c.message)
            EXPECT_EXIT(runProgram(), ExitedWithCode(0), AllOf(HasSubstr(c.message), Not(HasSubstr("[window]"))));
        else
            EXPECT_EXIT(runProgram(), ExitedWithCode(0), Not(HasSubstr("[")));
    }
}

TEST(DriverDeathTest, MissingTileAIsReportedOverTheOpenWindow)
{
    TempDir dir;
    JobSpec job;
    job.tileAPath = "nothing here.bmp";
    fixtures::writeFile("job.txt", fixtures::jobFileText(job));
    scripted::reset();
    scripted::answerJobDialog(dir.path + "/job.txt");
    // The pattern also fixes the order: "[window]" has to come before the error.
    EXPECT_EXIT(runProgram(), ExitedWithCode(0),
                testing::ContainsRegex("\\[window\\].*\n\\[error\\] can't load 'nothing here.bmp'!"));
}

}  // namespace
