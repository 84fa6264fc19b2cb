/*
 * Runs takesPathsFromJobFolder over a table of job paths and tile A names, against one small tree
 * of files. All rows share that tree, so a file added for one row can change the answer of
 * another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/job_folder.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// The rule a classic job started on Windows follows, asked of file names alone: the files need
// only exist. The job is jobs/job.txt under the current folder; where its tile A is decides.
TEST(JobFolder, TileAFoundOnlyBesideTheJobTakesTheJobsFolder)
{
    fixtures::TempDir dir;
    for (const char* folder : {"jobs/art", "jobs/both", "both"}) fs::create_directories(folder);
    // beside.bmp exists only under jobs, so a classic jobs/job.txt naming it takes the job's
    // folder; both/a.bmp exists under both folders, so the current one wins.
    for (const char* file : {"jobs/beside.bmp", "jobs/art/grass.bmp", "jobs/both/a.bmp", "both/a.bmp", "here.bmp"})
        fixtures::writeFile(file, "any bytes");
    const std::string absoluteJob = dir.path + "/jobs/job.txt";
    const struct {
        const char* name;
        std::string jobPath;
        std::string tileA;
        bool toml;
        bool jobsFolder;
    } cases[] = {
        {"beside the job only", "jobs/job.txt", "beside.bmp", false, true},
        {"in a folder beside the job, the job named absolutely", absoluteJob, "art/grass.bmp", false, true},
        {"from both folders: the current one first", "jobs/job.txt", "both/a.bmp", false, false},
        {"from the current folder only", "jobs/job.txt", "here.bmp", false, false},
        {"from neither: the current folder's message", "jobs/job.txt", "nowhere.bmp", false, false},
        {"an absolute tile A", "jobs/job.txt", dir.path + "/jobs/beside.bmp", false, false},
        {"the job in the current folder", "job.txt", "beside.bmp", false, false},
        {"a TOML job, whose paths are its folder's already", "jobs/job.quilt.toml", "beside.bmp", true, false},
        {"no tile A named", "jobs/job.txt", "", false, false},
    };
    for (const auto& c : cases) {
        JobSpec job;
        job.tileAPath = c.tileA;
        // This recorded origin marks the spec as a TOML job's. Its tile A is the same beside.bmp
        // as in the first row, where the expected answer is the opposite.
        if (c.toml) job.imageOrigins[0] = {.at = "job.quilt.toml:3: terrain 1 tile", .written = c.tileA};
        EXPECT_EQ(takesPathsFromJobFolder(c.jobPath, job), c.jobsFolder) << c.name;
    }
}

}  // namespace
