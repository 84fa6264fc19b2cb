// The batch command's job writers: --new (a TOML job and starter masks whose tiles join) and
// --to-toml (a classic job written again as TOML, making the same files).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "app/batch.h"
#include "app/job_file.h"
#include "app/job_writer.h"
#include "export/atlas.h"
#include "image/pixel_format.h"
#include "platform/folders.h"
#include "synth/footprint.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/starter_masks.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

// A tile as an artist draws it: a diamond cut out, black around it (a square fills its tile).
Picture cutOut(Picture picture, bool isometric, DiamondRows rows)
{
    const std::vector<MaskPixel> shape = starterMask(0, ownFootprint(picture.width, picture.height, isometric, rows), isometric);
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == MaskPixel::outside) picture.pixels[i] = 0;
    return picture;
}

std::string native(std::string path)
{
    for (char& c : path)
        if (c == '/') c = kPathSeparator;
    return path;
}

// A diamond as game art cuts them, centred on a column: rows 1, 5, 9 ... pixels wide from the top
// (one pixel at x = W / 2) and 3, 7 ... from the bottom, columns 1 to W - 1 of W = 2H.
bool onAColumn(int W, int H, int x, int y)
{
    return std::abs(x - W / 2) <= (y < H / 2 ? 2 * y : 2 * (H - 1 - y) + 1);
}

// --new on two tiles, then the batch command on the job it wrote: the files it names, the job
// read back, starter masks that fill tile A's shape (transparent where it has nothing) and tiles
// that join.
TEST(JobWriter, ANewJobMakesTilesThatJoin)
{
    const auto everywhere = [](int, int, int, int) { return true; };
    const auto lastRowEmpty = [](int, int H, int, int y) { return y < H - 1; };
    const struct {
        const char* shape;
        int W, H;
        std::function<bool(int W, int H, int x, int y)> inside;  // where tile A has something
        bool rowShift;
        bool ownDiamond;  // tile A has no diamond of its own: the masks have ours
        // Mismatches along a side: an edge of an odd number of pixels has a middle one that
        // tiles 8 to 11 take from the other tile (a square of an odd size, our own diamond that
        // fills its tile's height); the others join exactly.
        int most;
    } cases[] = {
        {"square", 8, 8, everywhere, false, false, 0},
        {"square", 64, 64, everywhere, false, false, 0},
        {"square", 63, 63, everywhere, false, false, 1},
        {"square", 9, 9, [](int, int, int x, int y) { return x + y > 1; }, false, false, 1},
        {"isometric", 16, 8, everywhere, false, true, 1},
        {"isometric", 64, 32, everywhere, false, true, 1},
        {"isometric", 64, 32, lastRowEmpty, true, true, 0},
        {"isometric", 16, 8, lastRowEmpty, true, true, 0},
        {"isometric", 96, 48, onAColumn, false, false, 0},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.shape) + " " + std::to_string(c.W) + " x " + std::to_string(c.H);
        TempDir dir;
        fs::create_directories("art");
        fs::create_directories("jobs");
        const auto drawn = [&](Picture picture) {
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    if (!c.inside(c.W, c.H, x, y)) picture.pixels[static_cast<std::size_t>(y) * c.W + x] = 0;
            return picture;
        };
        fixtures::writeBmp("art/grass.bmp", drawn(synth_pictures::tileA(c.W, c.H)));
        fixtures::writeBmp("art/sand.bmp", drawn(synth_pictures::tileB(c.W, c.H)));

        const ProgramRun made = batch({"--new", "jobs/grass-sand.quilt.toml", "--shape", c.shape, "art/grass.bmp", "art/sand.bmp"});
        ASSERT_EQ(made.status, 0) << name << ": " << made.err;
        const bool isometric = std::string(c.shape) == "isometric";
        std::string printed = "jobs/grass-sand.quilt.toml\njobs/grass-sand-mask-west.png\njobs/grass-sand-mask-southwest.png\n";
        if (isometric) printed += "jobs/grass-sand-mask-northwest.png\n";
        EXPECT_EQ(made.out, printed) << name;
        EXPECT_EQ(made.err, "") << name;

        const Result<JobSpec> job = readJob("jobs/grass-sand.quilt.toml");
        ASSERT_TRUE(job) << name << ": " << job.error;
        EXPECT_EQ(job->isometric, isometric ? 1 : 0) << name;
        EXPECT_EQ(job->rowShift, c.rowShift ? 1 : 0) << name;
        EXPECT_EQ(fs::weakly_canonical(job->tileAPath), fs::weakly_canonical("art/grass.bmp")) << name;
        EXPECT_NE(fixtures::readFile("jobs/grass-sand.quilt.toml").find("tile = \"../art/grass.bmp\""), std::string::npos) << name;

        // The masks have something exactly where tile A does; an isometric tile A that covers
        // whole rows only gets our own diamond, leaving the last row empty as tile A does.
        const Result<LoadedJob> loaded = loadJob(*job);
        ASSERT_TRUE(loaded) << name << ": " << loaded.error;
        EXPECT_EQ(loaded->sources.W, c.W) << name;
        const Footprint shape = c.ownDiamond ? ownFootprint(c.W, c.H, true, c.rowShift ? DiamondRows::lastEmpty : DiamondRows::whole)
                                             : footprintOf(loaded->sources.thereA, c.W, c.H);
        for (std::size_t n = 0; n < (isometric ? 3u : 2u); ++n) {
            ImageFileFacts facts;
            ASSERT_TRUE(LoadSpriteImage(job->maskPath[n], &facts)) << name;
            int misfits = 0;
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x) misfits += facts.opaque[static_cast<std::size_t>(y) * c.W + x] != shape.covers(x, y);
            EXPECT_EQ(misfits, 0) << name << ": mask " << n;
        }
        for (const Seam& seam : checkSeams(*job, loaded->sources)) {
            EXPECT_LE(seam.mismatches, seam.unavoidable) << name << ": cells " << seam.cell << " and " << seam.neighbour;
            EXPECT_LE(seam.mismatches, c.most) << name << ": cells " << seam.cell << " and " << seam.neighbour;
        }
        // A tile A of whole rows has no diamond of its own: the check says that tiles A and B
        // fill the tile's rectangle outside the diamond the masks are made for, and no more.
        const ProgramRun checked = batch({"--check", "jobs/grass-sand.quilt.toml"});
        if (c.ownDiamond) {
            EXPECT_EQ(checked.out.rfind("tile A fills ", 0), 0u) << name << ": " << checked.out;
            EXPECT_NE(checked.out.find("outside the tile's shape, the first at (0, 0), as do tile B\n"), std::string::npos) << name << ": " << checked.out;
        } else {
            EXPECT_EQ(checked.out, "joins\n") << name;
            EXPECT_EQ(checked.status, 0) << name;
        }

        // The batch command on it, from another folder: the output folder beside the job.
        fs::current_path("art");
        const ProgramRun built = batch({"--tiled", "../jobs/grass-sand.quilt.toml"});
        fs::current_path(dir.path);
        ASSERT_EQ(built.status, 0) << name << ": " << built.err;
        EXPECT_EQ(fixtures::folderFiles("jobs/grass-sand").size(), 12u + 3u) << name;
    }
}

// --new writes nothing when any of its names is taken or tile A gives no tile size, and names why.
TEST(JobWriter, ANewJobNeverReplacesAFile)
{
    TempDir dir;
    fixtures::writeBmp("a.bmp", synth_pictures::tileA(8, 8));
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(8, 8));
    fixtures::writeBmp("wide.bmp", synth_pictures::tileA(8, 4));
    const auto files = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = files();
    const struct {
        std::vector<std::string> arguments;
        const char* taken;  // made before the run, "" for none
        std::string err;
    } cases[] = {
        {{"--new", "j.quilt.toml", "--shape", "square", "a.bmp", "b.bmp"}, "j.quilt.toml", "'j.quilt.toml' already exists; nothing written."},
        {{"--new", "j.quilt.toml", "--shape", "square", "a.bmp", "b.bmp"}, "j-mask-southwest.png", "'j-mask-southwest.png' already exists; nothing written."},
        {{"--new", "j.quilt.toml", "--shape", "isometric", "a.bmp", "b.bmp"}, "j-mask-northwest.png", "'j-mask-northwest.png' already exists; nothing written."},
        {{"--new", "j.quilt.toml", "--shape", "square", "missing.bmp", "b.bmp"}, "", "can't load 'missing.bmp'!\n  no such file"},
        {{"--new", "j.quilt.toml", "--shape", "square", "wide.bmp", "b.bmp"}, "",
         "'wide.bmp' is 8 x 4: a square job needs square tiles (--shape isometric takes any size)."},
        {{"--new", native("no-folder/j.quilt.toml"), "--shape", "square", "a.bmp", "b.bmp"}, "", "can't write '" + native("no-folder/j.quilt.toml") + "': can't find the folder '" + native("no-folder/") + "'."},
    };
    for (const auto& c : cases) {
        const std::string shown = testing::PrintToString(c.arguments) + " with " + c.taken;
        if (*c.taken) fixtures::writeFile(c.taken, "mine");
        const ProgramRun run = batch(c.arguments);
        EXPECT_EQ(run.status, 1) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err, "quiltforge-batch: " + c.err + "\n") << shown;
        std::set<std::string> expected = before;
        if (*c.taken) {
            EXPECT_EQ(fixtures::readFile(c.taken), "mine") << shown;
            expected.insert(c.taken);
        }
        EXPECT_EQ(files(), expected) << shown;
        if (*c.taken) fs::remove(c.taken);
    }
}

#ifndef _WIN32
// A new job that the disk does not take whole (here past the file-size limit, which root is held
// to as well) leaves nothing, and says why under its message in the system's words.
TEST(JobWriterDeathTest, AWriteThatFailsSaysWhy)
{
    TempDir dir;
    fixtures::writeBmp("a.bmp", synth_pictures::tileA(64, 64));
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(64, 64));
    const auto newJobWithLimit = [] {
        const rlimit limit{100, 100};  // the job file fits, no mask does
        setrlimit(RLIMIT_FSIZE, &limit);
        const ProgramRun run = batch({"--new", "j.quilt.toml", "--shape", "square", "a.bmp", "b.bmp"});
        const std::string expected = "quiltforge-batch: can't write 'j-mask-west.png'!\n  " + std::generic_category().message(EFBIG) + "\n";
        std::exit(run.status == 1 && run.err == expected ? 0 : (std::fprintf(stderr, "%s", run.err.c_str()), 1));
    };
    EXPECT_EXIT(newJobWithLimit(), testing::ExitedWithCode(0), "");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.bmp", "b.bmp"}));
}
#endif

TEST(JobWriter, CommandLine)
{
    using Kind = BatchRequest::Kind;
    const struct {
        std::vector<std::string> arguments;
        Kind kind;
        const char* problem;
    } cases[] = {
        {{"--new", "j.quilt.toml", "--shape", "square", "a.png", "b.png"}, Kind::newJob, ""},
        {{"a.png", "--shape", "isometric", "b.png", "--new", "j.quilt.toml"}, Kind::newJob, ""},
        {{"--new", "j.quilt.toml", "--shape", "isometric", "--", "-a.png", "b.png"}, Kind::newJob, ""},
        {{"--to-toml", "job.txt"}, Kind::toToml, ""},
        {{"--new", "j.toml", "--shape", "square", "a.png", "b.png"}, Kind::usageError, "--new needs a job file name that ends with .quilt.toml"},
        {{"--new", native("jobs/.quilt.toml"), "--shape", "square", "a.png", "b.png"}, Kind::usageError, "--new needs a job file name that ends with .quilt.toml"},
        {{"--new", "j.quilt.toml", "a.png", "b.png"}, Kind::usageError, "--new needs --shape square or --shape isometric"},
        {{"--new", "j.quilt.toml", "--shape", "iso", "a.png", "b.png"}, Kind::usageError, "--shape needs square or isometric, not 'iso'"},
        {{"--new", "j.quilt.toml", "a.png", "b.png", "--shape"}, Kind::usageError, "--shape needs square or isometric"},
        {{"--new", "j.quilt.toml", "--shape", "square", "a.png"}, Kind::usageError, "--new needs two tiles, TILE_A and TILE_B"},
        {{"--new", "j.quilt.toml", "--shape", "square", "a.png", "b.png", "c.png"}, Kind::usageError, "--new needs two tiles, TILE_A and TILE_B"},
        {{"--new", "j.quilt.toml", "--shape", "square", "", "b.png"}, Kind::usageError, "a tile's name is empty"},
        {{"--new", "j.quilt.toml", "--shape", "square", "--tiled", "a.png", "b.png"}, Kind::usageError, "--new takes no --preview, --tiled, --godot, --cells or --format"},
        {{"--new"}, Kind::usageError, "--new needs a job file name"},
        {{"--shape", "square", "job.txt"}, Kind::usageError, "--shape goes with --new only"},
        {{"--to-toml", "job.txt", "--new", "j.quilt.toml"}, Kind::usageError, "--new and --to-toml go one at a time"},
        {{"--to-toml", "a.txt", "b.txt"}, Kind::usageError, "--to-toml takes one job file and nothing else"},
        {{"--to-toml", "a.txt", "--godot"}, Kind::usageError, "--to-toml takes one job file and nothing else"},
        {{"--to-toml"}, Kind::usageError, "--to-toml needs a job file"},
        {{"--write-masks", "dir", "job.quilt.toml"}, Kind::writeMasks, ""},
        {{"--relative-to-job", "job.txt", "--write-masks", "dir"}, Kind::writeMasks, ""},
        {{"--write-masks", "dir"}, Kind::usageError, "--write-masks takes one job file"},
        {{"--write-masks", "dir", "a.txt", "b.txt"}, Kind::usageError, "--write-masks takes one job file"},
        {{"job.txt", "--write-masks"}, Kind::usageError, "--write-masks needs a folder"},
        {{"--write-masks", "dir", "--tiled", "job.txt"}, Kind::usageError,
         "--write-masks takes no --preview, --tiled, --godot, --cells, --format, --check, --new or --to-toml"},
        {{"--write-masks", "dir", "--write-masks", "d2", "job.txt"}, Kind::usageError, "--write-masks given twice"},
    };
    for (const auto& c : cases) {
        const BatchRequest request = parseBatchArguments(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << shown;
        EXPECT_EQ(request.problem, c.problem) << shown;
    }
    const BatchRequest request = parseBatchArguments({"b.png", "--shape", "isometric", "--new", "j.quilt.toml", "a.png"});
    EXPECT_EQ(request.newJob.jobPath, "j.quilt.toml");
    EXPECT_EQ(request.newJob.tileAPath, "b.png");
    EXPECT_EQ(request.newJob.tileBPath, "a.png");
    EXPECT_EQ(request.newJob.shape, JobShape::isometric);
}

// A classic job written as TOML beside it reads back to the same images and makes the same files,
// wherever its paths lead; a second conversion refuses to replace the first.
TEST(JobWriter, ToTomlMakesWhatTheClassicJobMakes)
{
    const struct {
        const char* name;
        const char* jobPath;  // the classic job, from the current folder
        bool isometric, rowShift, absoluteTile;
        const char* converted;
    } cases[] = {
        {"square", "job.txt", false, false, false, "job.quilt.toml"},
        {"isometric with row shift, job in a folder", "jobs/Job.TXT", true, true, false, "jobs/Job.quilt.toml"},
        {"an absolute tile path, a job named without .txt", "jobs/job", true, false, true, "jobs/job.quilt.toml"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directories("art/masks");
        fs::create_directories("jobs");
        const Picture mask = fixtures::makePicture(9, 9, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
        fixtures::writeBmp("art/grass.bmp", synth_pictures::tileA(8, 8));
        fixtures::writeBmp("art/sand.bmp", synth_pictures::tileB(8, 8));
        for (const char* m : {"art/masks/w.bmp", "art/masks/sw.bmp", "art/masks/nw.bmp"}) fixtures::writeBmp(m, mask);
        const JobSpec classic{.tileAPath = c.absoluteTile ? dir.path + kPathSeparator + native("art/grass.bmp") : native("art/grass.bmp"),
                              .tileBPath = "art/sand.bmp",
                              .maskPath = {"art/masks/w.bmp", "art/masks/sw.bmp", c.isometric ? "art/masks/nw.bmp" : ""},
                              .outputName = "out/grass",
                              .isometric = c.isometric ? 1 : 0,
                              .rowShift = c.rowShift ? 1 : 0};
        fs::create_directories("out");
        fixtures::writeFile(native(c.jobPath), fixtures::jobFileText(classic));

        const ProgramRun converted = batch({"--to-toml", native(c.jobPath)});
        ASSERT_EQ(converted.status, 0) << c.name << ": " << converted.err;
        EXPECT_EQ(converted.out, native(c.converted) + "\n") << c.name;
        const Result<JobSpec> back = readJob(native(c.converted));
        ASSERT_TRUE(back) << c.name << ": " << back.error;
        EXPECT_EQ(back->rowShift, classic.rowShift) << c.name;
        if (c.absoluteTile) {
            EXPECT_NE(fixtures::readFile(native(c.converted)).find(fs::path(classic.tileAPath).filename().string()), std::string::npos);
        }

        const ProgramRun fromClassic = batch({"--tiled", "--godot", native(c.jobPath)});
        const ProgramRun fromToml = batch({"--tiled", "--godot", native(c.converted)});
        ASSERT_EQ(fromClassic.status, 0) << c.name << ": " << fromClassic.err;
        ASSERT_EQ(fromToml.status, 0) << c.name << ": " << fromToml.err;
        const std::map<std::string, std::string> made = fixtures::folderFiles("out/grass");
        EXPECT_EQ(made.size(), 12u + 5u) << c.name;
        EXPECT_TRUE(fixtures::folderFiles("out/grass-02") == made) << c.name;

        const std::string before = fixtures::readFile(native(c.converted));
        const ProgramRun again = batch({"--to-toml", native(c.jobPath)});
        EXPECT_EQ(again.status, 1) << c.name;
        EXPECT_EQ(again.err, "quiltforge-batch: '" + native(c.converted) + "' already exists; nothing written.\n") << c.name;
        EXPECT_EQ(fixtures::readFile(native(c.converted)), before) << c.name;
    }
}

// A classic job whose images are not where its paths lead from the current folder is still
// converted, with a warning for each image the new job names in vain.
TEST(JobWriter, ToTomlWarnsOfImagesThatAreNotThere)
{
    TempDir dir;
    fixtures::writeBmp("grass.bmp", synth_pictures::tileA(8, 8));
    const JobSpec classic{.tileAPath = "grass.bmp", .tileBPath = "sand.bmp", .maskPath = {"w.bmp", "grass.bmp", ""}, .outputName = "out"};
    fixtures::writeFile("job.txt", fixtures::jobFileText(classic));
    const ProgramRun run = batch({"--to-toml", "job.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "job.quilt.toml\n");
    EXPECT_EQ(run.err, "quiltforge-batch: warning: job.quilt.toml:11: terrain 2 tile: no such file 'sand.bmp'\n"
                       "quiltforge-batch: warning: job.quilt.toml:12: terrain 2 masks.west: no such file 'w.bmp'\n");
    EXPECT_TRUE(readJob("job.quilt.toml"));
}

}  // namespace

namespace {

// --write-masks: the masks a job uses, drawn or generated, and a job naming them, in a new
// folder; the batch command on that job makes the same tiles, and the set still joins.
TEST(JobWriter, WriteMasksMakesAJobOfTheSameTiles)
{
    TempDir dir;
    fs::create_directories("art");
    // The diamonds leave the last row empty, as the job's row shift says.
    fixtures::writeBmp("art/grass.bmp", cutOut(synth_pictures::tileA(16, 8), true, DiamondRows::lastEmpty));
    fixtures::writeBmp("art/sand.bmp", cutOut(synth_pictures::tileB(16, 8), true, DiamondRows::lastEmpty));
    fixtures::writeFile("wavy.quilt.toml", "shape = \"isometric\"\nrow_shift = 1\n[[terrain]]\nname = \"grass\"\ntile = \"art/grass.bmp\"\n"
                                           "[[terrain]]\ntile = \"art/sand.bmp\"\nmasks = { generate = \"ragged\", seed = 3, roughness = 1 }\n");
    // Soft borders: mixed colours in the masks, and blend in the job that names them.
    fixtures::writeBmp("art/grass-square.bmp", synth_pictures::tileA(24, 24));
    fixtures::writeBmp("art/sand-square.bmp", synth_pictures::tileB(24, 24));
    fixtures::writeFile("soft.quilt.toml", "shape = \"square\"\n[[terrain]]\ntile = \"art/grass-square.bmp\"\n"
                                           "[[terrain]]\ntile = \"art/sand-square.bmp\"\n"
                                           "masks = { generate = \"wavy\", seed = 9, roughness = 1, soft = 6 }\n");
    // A diamond centred on a column: the masks fill its shape.
    const auto diamond = [](Picture picture) {
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 96; ++x)
                if (!onAColumn(96, 48, x, y)) picture.pixels[static_cast<std::size_t>(y) * 96 + x] = 0;
        return picture;
    };
    fixtures::writeBmp("art/grass-diamond.bmp", diamond(synth_pictures::tileA(96, 48)));
    fixtures::writeBmp("art/sand-diamond.bmp", diamond(synth_pictures::tileB(96, 48)));
    fixtures::writeFile("diamond.quilt.toml", "shape = \"isometric\"\n[[terrain]]\ntile = \"art/grass-diamond.bmp\"\n"
                                              "[[terrain]]\ntile = \"art/sand-diamond.bmp\"\n"
                                              "masks = { generate = \"wavy\", seed = 4, roughness = 1 }\n");
    // Two bundled jobs, copied so that their output stays here.
    const std::string examples = QF_EXAMPLES_DIR;
    fs::create_directories("bundled");
    for (const char* path : {"square-grass-sand.quilt.toml", "square", "isometric-png-grass-sand.txt", "isometric-png"})
        fs::copy(examples + "/" + path, std::string("bundled/") + path, fs::copy_options::recursive);
    const struct {
        std::string job;
        std::vector<std::string> options;
        std::string written;  // the new job's name
        std::size_t masks;
    } cases[] = {
        {"wavy.quilt.toml", {}, "wavy.quilt.toml", 3},
        {"soft.quilt.toml", {}, "soft.quilt.toml", 2},
        {"diamond.quilt.toml", {}, "diamond.quilt.toml", 3},
        {native("bundled/square-grass-sand.quilt.toml"), {}, "square-grass-sand.quilt.toml", 2},
        {native("bundled/isometric-png-grass-sand.txt"), {"--relative-to-job"}, "isometric-png-grass-sand.quilt.toml", 3},
    };
    for (const auto& c : cases) {
        const std::string folder = "masks-of-" + c.written;
        std::vector<std::string> arguments = c.options;
        for (const std::string& argument : {std::string("--write-masks"), folder, c.job}) arguments.push_back(argument);
        const ProgramRun wrote = batch(arguments);
        ASSERT_EQ(wrote.status, 0) << c.job << ": " << wrote.err;
        EXPECT_EQ(wrote.err, "") << c.job;
        const std::string in = folder + kPathSeparator;
        std::string printed = in + c.written + "\n" + in + "mask-west.png\n" + in + "mask-southwest.png\n";
        if (c.masks == 3) printed += in + "mask-northwest.png\n";
        EXPECT_EQ(wrote.out, printed) << c.job;
        EXPECT_EQ(fixtures::folderFiles(folder).size(), 1 + c.masks) << c.job;
        const bool soft = c.written == "soft.quilt.toml";
        EXPECT_EQ(fixtures::readFile(in + c.written).find("\nblend = true\n") != std::string::npos, soft) << c.job;
        if (c.written == "diamond.quilt.toml") {
            for (const char* mask : {"mask-west.png", "mask-southwest.png", "mask-northwest.png"}) {
                ImageFileFacts facts;
                ASSERT_TRUE(LoadSpriteImage(in + mask, &facts)) << mask;
                int misfits = 0;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 96; ++x) misfits += facts.opaque[static_cast<std::size_t>(y) * 96 + x] != onAColumn(96, 48, x, y);
                EXPECT_EQ(misfits, 0) << mask;
            }
        }
        if (soft) {
            const Result<Sprite> west = LoadSpriteImage(in + "mask-west.png");
            ASSERT_TRUE(west) << c.job;
            const auto mixes = [](std::uint32_t pixel) { return pixel != 0xFF0000u && pixel != 0x00FF00u; };
            EXPECT_TRUE(std::any_of(west->pixels.begin(), west->pixels.end(), mixes)) << c.job;
        }

        // Both jobs built into folders of their own: the same files.
        std::vector<std::string> build = c.options;
        build.insert(build.end(), {"--tiled", c.job});
        const ProgramRun original = batch(build);
        const ProgramRun copy = batch({"--tiled", in + c.written});
        ASSERT_EQ(original.status, 0) << c.job << ": " << original.err;
        ASSERT_EQ(copy.status, 0) << c.job << ": " << copy.err;
        const auto folderOf = [](const ProgramRun& run) { return run.out.substr(0, run.out.find('\n')); };
        EXPECT_EQ(fixtures::folderFiles(folderOf(copy)), fixtures::folderFiles(folderOf(original))) << c.job;
        fs::remove_all(folderOf(original));
        const ProgramRun check = batch({"--check", in + c.written});
        EXPECT_EQ(check.out, "joins\n") << c.job;

        // Again into the same folder: nothing written.
        const std::map<std::string, std::string> before = fixtures::folderFiles(folder);
        const ProgramRun again = batch(arguments);
        EXPECT_EQ(again.status, 1) << c.job;
        EXPECT_EQ(again.out, "") << c.job;
        EXPECT_EQ(again.err, "quiltforge-batch: '" + folder + "' already exists; nothing written.\n") << c.job;
        EXPECT_EQ(fixtures::folderFiles(folder), before) << c.job;
    }
    // A job that cannot be loaded: no folder.
    const ProgramRun missing = batch({"--write-masks", "none", "missing.quilt.toml"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(fs::exists("none"));
}

TEST(JobWriter, WriteMasksRefusesAJobOfVariants)
{
    TempDir dir;
    fixtures::writeBmp("grass.bmp", synth_pictures::tileA(16, 16));
    fixtures::writeBmp("sand.bmp", synth_pictures::tileB(16, 16));
    fixtures::writeFile("varied.quilt.toml", "shape = \"square\"\n[[terrain]]\ntile = \"grass.bmp\"\n"
                                             "[[terrain]]\ntile = \"sand.bmp\"\nmasks = { generate = \"wavy\", variants = 2 }\n");
    const ProgramRun wrote = batch({"--write-masks", "masks", "varied.quilt.toml"});
    EXPECT_NE(wrote.status, 0);
    EXPECT_EQ(wrote.err, "quiltforge-batch: can't write the masks of 'varied.quilt.toml': its cells have 2 variants, and "
                         "--write-masks writes the masks "
                         "of a job of one\n");
    EXPECT_FALSE(fs::exists("masks"));
}

}  // namespace
