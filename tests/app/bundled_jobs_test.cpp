// The bundled jobs in examples/: every classic job has a TOML twin beside it that names the same
// images and makes the same files, and the TOML jobs without a twin are many-terrain jobs, jobs
// of variants or jobs that move, which a classic job cannot say; examples/bundled.list, which the package and the
// zip ship, names exactly the jobs and their images; the batch command runs every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/job_file.h"
#include "platform/folders.h"
#include "synth/sources.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClassicEnding = ".txt";
constexpr std::string_view kTomlEnding = ".quilt.toml";

// The job names in examples/ without their ending, one set per format.
std::set<std::string> bundledJobs(std::string_view ending)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(QF_EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(ending)) names.insert(name.substr(0, name.size() - ending.size()));
    }
    return names;
}

// The paths examples/bundled.list names, its comment lines left out.
std::set<std::string> listedExamples()
{
    std::set<std::string> paths;
    std::istringstream lines(fixtures::readFile(std::string(QF_EXAMPLES_DIR) + "/bundled.list"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') paths.insert(line);
    return paths;
}

// A bundled job as the job reader reads it, from examples/.
JobSpec bundledJob(const std::string& name)
{
    const Result<JobSpec> job = readJob(std::string(QF_EXAMPLES_DIR) + "/" + name);
    EXPECT_TRUE(job) << name << ": " << job.error;
    return job ? *job : JobSpec{};
}

// The names of a that b lacks.
std::string onlyIn(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::string names;
    for (const std::string& name : a)
        if (!b.contains(name)) names += name + " ";
    return names;
}

// The folder the batch command printed, without its line end and trailing separator.
std::string printedFolder(const ProgramRun& run)
{
    std::string folder = run.out;
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r' || IsPathSeparator(folder.back()))) folder.pop_back();
    return folder;
}

// The names of the files that only one of the two folders holds, or that differ.
std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string names;
    for (const auto& [name, bytes] : a)
        if (!b.contains(name) || b.at(name) != bytes) names += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.contains(name)) names += name + " ";
    return names;
}

// Read in examples/, where the classic job's paths are meant, the twins name the same images
// and the same output folder; the batch command makes the same tiles, atlas, Tiled and Godot
// files from both, and from the TOML job also when started elsewhere. The TOML jobs name their
// terrains after the tiles' files, as the exports name a classic job's, so even the Tiled and
// Godot files are the same.
TEST(BundledJobs, EachClassicJobsTomlTwinMakesTheSameFiles)
{
    const std::set<std::string> jobs = bundledJobs(kClassicEnding);
    ASSERT_FALSE(jobs.empty());
    for (const std::string& job : bundledJobs(kTomlEnding)) {
        const JobSpec spec = bundledJob(job + std::string(kTomlEnding));
        const int terrains = terrainCount(spec);
        if (jobs.contains(job)) {
            EXPECT_EQ(terrains, 2) << job;
            EXPECT_EQ(spec.variants.count, 1) << job;
            EXPECT_EQ(spec.frames.count, 1) << job;
        } else {
            EXPECT_TRUE((terrains > 2 && terrains <= 8) || spec.variants.count > 1 || spec.frames.count > 1)
                << job << ": a TOML job of two terrains, still and without variants, without its classic twin";
        }
    }
    EXPECT_EQ(onlyIn(jobs, bundledJobs(kTomlEnding)), "") << "classic jobs without a TOML twin";
    fixtures::TempDir dir;
    fs::copy(QF_EXAMPLES_DIR, "examples", fs::copy_options::recursive);
    // Output folders of earlier runs in the source tree would shift the names chosen here.
    for (const auto& entry : fs::directory_iterator("examples"))
        if (entry.is_directory() && entry.path().filename().string().starts_with("grass")) fs::remove_all(entry.path());
    fs::current_path("examples");
    // The classic composition turns the textures with the masks: the twins made to say so.
    for (const std::string& job : jobs) {
        const std::string tomlJob = job + std::string(kTomlEnding);
        fixtures::writeFile(tomlJob, "textures = \"turned\"\n" + fixtures::readFile(tomlJob));
    }
    for (const std::string& job : jobs) {
        const std::string classicJob = job + std::string(kClassicEnding), tomlJob = job + std::string(kTomlEnding);
        const Result<JobSpec> classic = readJob(classicJob), toml = readJob(tomlJob);
        ASSERT_TRUE(classic && toml) << job << ": " << classic.error << toml.error;
        EXPECT_EQ(toml->tileAPath, classic->tileAPath) << job;
        EXPECT_EQ(toml->tileBPath, classic->tileBPath) << job;
        EXPECT_EQ(toml->maskPath[0], classic->maskPath[0]) << job;
        EXPECT_EQ(toml->maskPath[1], classic->maskPath[1]) << job;
        // A square job's classic file names a third mask that is never loaded; the TOML job names none.
        EXPECT_EQ(toml->maskPath[2], classic->isometric ? classic->maskPath[2] : "") << job;
        EXPECT_EQ(toml->outputName, classic->outputName) << job;
        EXPECT_EQ(toml->isometric, classic->isometric) << job;
        EXPECT_EQ(toml->rowShift, classic->rowShift) << job;
        EXPECT_EQ(toml->terrainAName, "grass") << job;
        EXPECT_EQ(toml->terrainBName, "sand") << job;

        const ProgramRun fromClassic = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", classicJob});
        ASSERT_EQ(fromClassic.status, 0) << job << ": " << fromClassic.err;
        const ProgramRun fromToml = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", tomlJob});
        ASSERT_EQ(fromToml.status, 0) << job << ": " << fromToml.err;
        fs::current_path(dir.path);
        const ProgramRun fromAbove = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "examples/" + tomlJob});
        fs::current_path("examples");
        ASSERT_EQ(fromAbove.status, 0) << job << ": " << fromAbove.err;

        const std::map<std::string, std::string> made = fixtures::folderFiles(printedFolder(fromClassic));
        EXPECT_EQ(made.size(), 12u + 5u) << job;  // the tiles, the atlas, Tiled's two files and Godot's two
        EXPECT_EQ(differences(fixtures::folderFiles(printedFolder(fromToml)), made), "") << job;
        EXPECT_EQ(differences(fixtures::folderFiles(printedFolder(fromAbove)), made), "") << job;
        // The TOML job's output is taken against its own folder, wherever the command started.
        EXPECT_TRUE(fs::equivalent(fs::path(printedFolder(fromAbove)).parent_path(), fs::current_path()))
            << printedFolder(fromAbove);
    }
}

// A cell file's name taken apart: its four corners' terrains, its variant and its frame.
struct CellName {
    std::string corners;
    int variant = 0;
    int frame = 0;
};

// "cell-0121.png"; "cell-0121-2.png" in a set of variants or of frames; "cell-0121-2-3.png" in a
// set of both, variant 2, frame 3. Nothing for a name not made so for that set.
std::optional<CellName> cellFile(const std::string& file, const std::string& ending, bool variants, bool frames)
{
    if (!file.starts_with("cell-") || !file.ends_with(ending)) return std::nullopt;
    std::istringstream parts(file.substr(5, file.size() - 5 - ending.size()));
    std::vector<std::string> fields;
    for (std::string field; std::getline(parts, field, '-');) fields.push_back(field);
    const auto digits = [](const std::string& text, char most) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [most](char c) { return c >= '0' && c <= most; });
    };
    if (fields.size() != 1u + variants + frames || fields[0].size() != 4 || !digits(fields[0], '7')) return std::nullopt;
    for (std::size_t k = 1; k < fields.size(); ++k)
        if (fields[k].size() > 2 || !digits(fields[k], '9')) return std::nullopt;
    CellName name{fields[0]};
    if (variants) name.variant = std::stoi(fields[1]);
    if (frames) name.frame = std::stoi(fields.back());
    return name;
}

// Each bundled job without a classic twin (more than two terrains, variants or frames), run as a
// user runs it: alone it writes the atlas in its tiles' format and nothing else for many
// terrains, the twelve tiles for two (what the zip's test expects of it); with the exports and
// --cells every file of its set: each corner key as variant 0, each other variant under its
// number only where its pixels differ from every other variant of its key; in a set that moves
// each cell that moves as every frame, each frame unlike the others, a still cell as frame 0
// alone; and its tiles join; no warning on the way.
TEST(BundledJobs, EachJobWithoutATwinRunsThroughTheBatchCommand)
{
    const std::set<std::string> classic = bundledJobs(kClassicEnding);
    fixtures::TempDir dir;
    fs::copy(QF_EXAMPLES_DIR, "examples", fs::copy_options::recursive);
    fs::current_path("examples");
    int manyTerrainJobs = 0, variantJobs = 0, movingJobs = 0;
    for (const std::string& name : bundledJobs(kTomlEnding)) {
        if (classic.contains(name)) continue;
        const std::string job = name + std::string(kTomlEnding);
        const Result<JobSpec> spec = readJob(job);
        ASSERT_TRUE(spec) << job << ": " << spec.error;
        const int n = terrainCount(*spec), variants = spec->variants.count, frames = spec->frames.count;
        manyTerrainJobs += n > 2;
        variantJobs += variants > 1;
        movingJobs += frames > 1;
        const std::string tileFormat = fs::path(spec->tileAPath).extension().string();
        for (const auto& entry : fs::directory_iterator("."))
            if (entry.is_directory() && entry.path().filename().string().starts_with(spec->outputName)) fs::remove_all(entry.path());

        const ProgramRun alone = runProgram(QF_BATCH_PROGRAM, {job});
        ASSERT_EQ(alone.status, 0) << job << ": " << alone.err;
        EXPECT_EQ(alone.err, "") << job;
        std::set<std::string> files, expected;
        for (const auto& [file, bytes] : fixtures::folderFiles(printedFolder(alone))) files.insert(file);
        if (n > 2) {
            expected.insert("atlas" + tileFormat);
        } else {
            for (int tile = 0; tile < 12; ++tile) expected.insert((tile < 10 ? "0" : "") + std::to_string(tile) + tileFormat);
        }
        EXPECT_EQ(files, expected) << job;

        const ProgramRun all = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "--cells", job});
        ASSERT_EQ(all.status, 0) << job << ": " << all.err;
        EXPECT_EQ(all.err, "") << job;
        std::set<std::string> exports;
        // Each key's variants in frame 0: their numbers and their bytes; each variant's frames.
        std::map<std::string, std::map<int, std::string>> keys;
        std::map<std::pair<std::string, int>, std::map<int, std::string>> framesOf;
        for (const auto& [file, bytes] : fixtures::folderFiles(printedFolder(all))) {
            const auto cell = cellFile(file, tileFormat, variants > 1, frames > 1);
            if (!cell) {
                // Numbered by variant in a set of variants only, by frame in a set that moves only.
                EXPECT_FALSE(file.starts_with("cell-")) << job << ": " << file;
                exports.insert(file);
                continue;
            }
            EXPECT_LT(cell->variant, variants) << job << ": " << file;
            EXPECT_LT(cell->frame, frames) << job << ": " << file;
            if (cell->frame == 0) keys[cell->corners][cell->variant] = bytes;
            framesOf[{cell->corners, cell->variant}][cell->frame] = bytes;
        }
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(n * n * n * n)) << job;
        int varied = 0;  // keys written in every variant
        for (const auto& [key, written] : keys) {
            EXPECT_TRUE(written.contains(0)) << job << ": cell " << key << " without variant 0";
            for (auto a = written.begin(); a != written.end(); ++a)
                for (auto b = std::next(a); b != written.end(); ++b)
                    EXPECT_NE(a->second, b->second) << job << ": cell " << key << " variants " << a->first << " and " << b->first << " are the same";
            varied += written.size() == static_cast<std::size_t>(variants);
        }
        // Every key that takes a list varies: in the bundled job of variants all but the one all
        // of its top terrain, which has one tile and no border.
        if (variants > 1) {
            EXPECT_GE(varied, n * n * n * n - 1) << job;
        }
        int moving = 0;  // cells written in every frame
        for (const auto& [cell, written] : framesOf) {
            const std::string shown = job + ": cell " + cell.first + " variant " + std::to_string(cell.second);
            EXPECT_TRUE(written.contains(0)) << shown << " without frame 0";
            EXPECT_TRUE(written.size() == 1 || written.size() == static_cast<std::size_t>(frames)) << shown << ": " << written.size() << " frames";
            for (auto a = written.begin(); a != written.end(); ++a)
                for (auto b = std::next(a); b != written.end(); ++b)
                    EXPECT_NE(a->second, b->second) << shown << " frames " << a->first << " and " << b->first << " are the same";
            moving += frames > 1 && written.size() == static_cast<std::size_t>(frames);
        }
        // In the bundled job that moves every cell shows the moving water or the moving border,
        // but the one all of its top terrain, which is still.
        if (frames > 1) {
            EXPECT_EQ(moving, static_cast<int>(framesOf.size()) - 1) << job;
        }
        std::set<std::string> twelve;
        for (const std::string& file : exports)
            if (!file.starts_with("atlas") && !file.starts_with("sample") && !file.starts_with("tileset")) twelve.insert(file);
        for (const std::string& file : twelve) exports.erase(file);
        EXPECT_EQ(twelve, n > 2 ? std::set<std::string>{} : expected) << job;
        EXPECT_EQ(exports, (std::set<std::string>{"atlas.png", "sample.tmx", "sample.tscn", "tileset.tres", "tileset.tsx"})) << job;

        const ProgramRun check = runProgram(QF_BATCH_PROGRAM, {"--check", job});
        EXPECT_EQ(check.status, 0) << job << ": " << check.err;
        EXPECT_EQ(check.out, "joins\n") << job;
    }
    EXPECT_GT(manyTerrainJobs, 0);
    EXPECT_GT(variantJobs, 0);
    EXPECT_GT(movingJobs, 0);
}

// The list the package and the zip ship names each job in examples/ and every image it loads,
// nothing else (no output folder, no square job's unused third mask), and each file it names is
// there: a job added without its images, or an image renamed, fails here and not for a user.
TEST(BundledJobs, TheListNamesExactlyTheJobsAndTheImagesTheyLoad)
{
    const std::set<std::string> listed = listedExamples();
    for (const std::string& path : listed)
        EXPECT_TRUE(fs::is_regular_file(fs::path(QF_EXAMPLES_DIR) / path)) << path << " is listed but not in examples/";

    fixtures::TempDir dir;
    // Read where the classic jobs' paths are meant; the TOML jobs' paths are then as written too.
    fs::current_path(QF_EXAMPLES_DIR);
    std::set<std::string> needed;
    for (const std::string_view ending : {kClassicEnding, kTomlEnding}) {
        for (const std::string& name : bundledJobs(ending)) {
            const std::string job = name + std::string(ending);
            const Result<JobSpec> spec = readJob(job);
            ASSERT_TRUE(spec) << job << ": " << spec.error;
            needed.insert(job);
            const std::vector<std::string> paths = sourcePaths(*spec);
            // The upper terrains' images are there too: a live reload watches them, and the
            // list below is checked against these paths.
            for (const UpperTerrain& upper : spec->upperTerrains) {
                EXPECT_NE(std::find(paths.begin(), paths.end(), upper.tilePath), paths.end()) << job << ": " << upper.tilePath;
                for (const std::string& mask : upper.maskPath) {
                    if (!mask.empty()) {
                        EXPECT_NE(std::find(paths.begin(), paths.end(), mask), paths.end()) << job << ": " << mask;
                    }
                }
            }
            for (const std::string& image : paths) needed.insert(fs::path(image).lexically_normal().generic_string());
        }
    }
    EXPECT_EQ(onlyIn(needed, listed), "") << "needed by a bundled job, missing from examples/bundled.list";
    EXPECT_EQ(onlyIn(listed, needed), "") << "in examples/bundled.list, loaded by no bundled job";
}

}  // namespace
