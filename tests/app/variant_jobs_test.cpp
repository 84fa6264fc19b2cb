// Jobs of variants: the TOML keys (tile lists, weights, mask lists, variants, variant_seed)
// with their one-line mistakes, a list's file of another size, the batch command's atlas limit
// and its two routes, and the preview's sample map against sample.tmx.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/job_file.h"
#include "export/job_files.h"
#include "export/save_tiles.h"
#include "image/drawing_area.h"
#include "preview/sample_map.h"
#include "synth/generated_masks.h"
#include "synth/terrain_variants.h"
#include "tests/export/xml_checks.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using fixtures::writeFile;

// The job is parsed from a real file because the messages begin with its name and the line of the
// mistake. Each call writes over the same name, so a test can read many texts in turn. The
// pictures the texts name, such as a.png, are not written by the tests that call this, yet their
// valid jobs are expected to succeed: reading a job does not need its images.
Result<JobSpec> readText(const std::string& text)
{
    writeFile("varied.quilt.toml", text);
    return readJob("varied.quilt.toml");
}

const std::string kHead = "shape = \"isometric\"\n";
// Terrain 2 with generated masks, from line `n` on: [[terrain]], its tile, its masks.
const std::string kSecond = "[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"wavy\" }\n";

// Gives a TOML list of made-up names: list(2) is ["t0.png", "t1.png"] and list(0) is []. The
// choice on n puts the comma before each item but the first, so none trails.
std::string list(int files)
{
    std::string text = "[";
    for (int n = 0; n < files; ++n) text += (n ? ", \"t" : "\"t") + std::to_string(n) + ".png\"";
    return text + "]";
}

// Each text holds one mistake, and the whole message is compared, so the wording, the item's place
// counted from 1 and the line number are all fixed here. Changing a message in the job reader
// means changing its case too.
TEST(VariantJobs, EachMistakeIsOneLineWithItsLine)
{
    TempDir dir;
    const std::string twoFiles = "[[terrain]]\ntile = [\"a.png\", \"b.png\"]\n";
    const struct {
        const char* name;
        std::string text;
        std::string message;  // after "varied.quilt.toml"
    } cases[] = {
        {"weights fewer than the files", kHead + twoFiles + "weights = [1]\n" + kSecond,
         ":4: terrain 1 weights lists 1 number for 2 tile files: one for each"},
        {"weights more than the files", kHead + twoFiles + "weights = [1, 2, 3]\n" + kSecond,
         ":4: terrain 1 weights lists 3 numbers for 2 tile files: one for each"},
        {"weights for one file", kHead + "[[terrain]]\ntile = \"a.png\"\nweights = [1, 2]\n" + kSecond,
         ":4: terrain 1 weights lists 2 numbers for 1 tile file: one for each"},
        {"a negative weight", kHead + twoFiles + "weights = [1, -1]\n" + kSecond,
         ":4: terrain 1 weights[2] must be a number from 0 to 1000000000, not -1"},
        {"a weight that is text", kHead + twoFiles + "weights = [\"1\", 1]\n" + kSecond,
         ":4: terrain 1 weights[1] must be a number from 0 to 1000000000, not \"1\""},
        {"a weight that is not a number", kHead + twoFiles + "weights = [nan, 1]\n" + kSecond,
         ":4: terrain 1 weights[1] must be a number from 0 to 1000000000, not a floating-point number"},
        {"a weight too big", kHead + twoFiles + "weights = [1, 1e10]\n" + kSecond,
         ":4: terrain 1 weights[2] must be a number from 0 to 1000000000, not a floating-point number"},
        {"weights all 0", kHead + twoFiles + "weights = [0, 0.0]\n" + kSecond,
         ":4: terrain 1 weights are all 0: at least one tile file must be placed"},
        {"weights not a list", kHead + twoFiles + "weights = 2\n" + kSecond,
         ":4: terrain 1 weights must be a list of numbers, one for each tile file, not 2"},
        {"an empty tile list", kHead + "[[terrain]]\ntile = []\n" + kSecond, ":3: terrain 1 tile must list 1 to 16 files, one for each variant, not 0"},
        {"17 tile files", kHead + "[[terrain]]\ntile = " + list(17) + "\n" + kSecond,
         ":3: terrain 1 tile must list 1 to 16 files, one for each variant, not 17"},
        {"a tile list item that is a number", kHead + "[[terrain]]\ntile = [\"a.png\", 3]\n" + kSecond,
         ":3: terrain 1 tile[2] must be a file name in quotes, not 3"},
        {"variants 0", kHead + "variants = 0\n" + twoFiles + kSecond, ":2: variants must be a whole number from 1 to 16, not 0"},
        {"variants 17", kHead + "variants = 17\n" + twoFiles + kSecond, ":2: variants must be a whole number from 1 to 16, not 17"},
        {"variants as text", kHead + "variants = \"2\"\n" + twoFiles + kSecond, ":2: variants must be a whole number from 1 to 16, not \"2\""},
        {"variants not whole", kHead + "variants = 2.5\n" + twoFiles + kSecond,
         ":2: variants must be a whole number from 1 to 16, not a floating-point number"},
        {"variant_seed below 0", kHead + "variant_seed = -1\n" + twoFiles + kSecond,
         ":2: variant_seed must be a whole number from 0 to 4294967295, not -1"},
        {"variant_seed past 32 bits", kHead + "variant_seed = 4294967296\n" + twoFiles + kSecond,
         ":2: variant_seed must be a whole number from 0 to 4294967295, not 4294967296"},
        {"variants in a terrain", kHead + twoFiles + "variants = 2\n" + kSecond,
         ":4: terrain 1: unknown key variants (a key of the whole job: write it above the first [[terrain]], or TOML gives it to the "
         "table above it)"},
        {"masks.variants 0", kHead + twoFiles + "[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"wavy\", variants = 0 }\n",
         ":6: terrain 2 masks.variants must be a whole number from 1 to 16, not 0"},
        {"masks.variants 17", kHead + twoFiles + "[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"ragged\", variants = 17 }\n",
         ":6: terrain 2 masks.variants must be a whole number from 1 to 16, not 17"},
        {"an empty mask list", kHead + twoFiles + "[[terrain]]\ntile = \"c.png\"\nmasks = { west = [], south_west = \"s.png\", north_west = \"n.png\" }\n",
         ":6: terrain 2 masks.west must list 1 to 16 files, one for each variant, not 0"},
        {"17 mask files", kHead + twoFiles + "[[terrain]]\ntile = \"c.png\"\nmasks = { west = \"w.png\", south_west = " + list(17) +
                              ", north_west = \"n.png\" }\n",
         ":6: terrain 2 masks.south_west must list 1 to 16 files, one for each variant, not 17"},
        // Variant v takes file v mod 2 of both: variant 0 weighs 1 x 0, variant 1 0 x 1.
        {"weights that leave the border of two terrains no variant",
         kHead + twoFiles + "weights = [1, 0]\n[[terrain]]\ntile = [\"c.png\", \"d.png\"]\nweights = [0, 1]\nmasks = { generate = \"wavy\" }\n",
         ":2: weights: every variant of the cells of terrains 1 and 2 weighs 0 (variant v takes tile file v mod n of each terrain), so the "
         "map editors could place none"},
        // One variant takes only the first file, of weight 0.
        {"weights that one variant leaves at 0", kHead + "variants = 1\n" + twoFiles + "weights = [0, 1]\n" + kSecond,
         ":2: weights: every variant of the cells of terrain 1 weighs 0 (variant v takes tile file v mod n of each terrain), so the "
         "map editors could place none"},
    };
    // The checks are EXPECT and carry the case's name, so one wrong message does not hide the
    // cases after it.
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(c.text);
        EXPECT_FALSE(job) << c.name;
        EXPECT_EQ(job.error, "varied.quilt.toml" + c.message) << c.name;
        // A message is shown as one line, so neither kind of line break may be in it, even when
        // the text it complains about spans several lines of TOML.
        EXPECT_EQ(job.error.find_first_of("\r\n"), std::string::npos) << c.name;
    }
}

// Without `variants`, a job has as many as its longest list (tile files, mask files, generated
// borders); with it, shorter lists cycle: variant v takes item v mod n of each.
TEST(VariantJobs, VariantsDefaultToTheLongestListAndShorterListsCycle)
{
    // The counts are read from jobs that leave `variants` out. Each case makes a different sort of
    // list the longest: lists of 3 and 2 files give 3, and 2 files with 5 generated borders give
    // 5, not 2 x 5 combinations.
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        int variants;
    } counts[] = {
        {"no lists", kHead + "[[terrain]]\ntile = \"a.png\"\n" + kSecond, 1},
        {"a tile list of 3 and one of 2",
         kHead + "[[terrain]]\ntile = " + list(3) + "\n[[terrain]]\ntile = [\"c.png\", \"d.png\"]\nmasks = { generate = \"wavy\" }\n", 3},
        {"5 generated borders", kHead + "[[terrain]]\ntile = " + list(2) + "\n[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"wavy\", variants = 5 }\n", 5},
        {"a mask list of 4", kHead + "[[terrain]]\ntile = " + list(2) + "\n[[terrain]]\ntile = \"c.png\"\nmasks = { west = [\"w0.png\", \"w1.png\", "
                                                                        "\"w2.png\", \"w3.png\"], south_west = \"s.png\", north_west = \"n.png\" }\n", 4},
        {"generated borders of terrain 3", kHead + "[[terrain]]\ntile = \"a.png\"\n" + kSecond +
                                               "[[terrain]]\ntile = \"e.png\"\nmasks = { generate = \"ragged\", variants = 6 }\n", 6},
    };
    for (const auto& c : counts) {
        const Result<JobSpec> job = readText(c.text);
        // ASSERT stops here on a failed read, since the next line looks inside the job.
        ASSERT_TRUE(job) << c.name << ": " << job.error;
        EXPECT_EQ(job->variants.count, c.variants) << c.name;
    }

    // Lists of 3 tiles, 2 west masks and 3 generated borders under 7 variants: 7 is more than any
    // list and a multiple of none, so all of them wrap round and end part way through. The seed is
    // the largest the key takes, 4294967295, which would not survive being held as a signed 32-bit
    // number.
    const Result<JobSpec> job = readText("shape = \"isometric\"\nvariants = 7\nvariant_seed = 4294967295\n[[terrain]]\ntile = " + list(3) +
                                         "\nweights = [6, 3, 1]\n[[terrain]]\ntile = \"c.png\"\nmasks = { west = [\"w0.png\", \"w1.png\"], "
                                         "south_west = \"s.png\", north_west = \"n.png\" }\n[[terrain]]\ntile = \"d.png\"\n"
                                         "masks = { generate = \"wavy\", seed = 40, variants = 3 }\n");
    ASSERT_TRUE(job) << job.error;
    EXPECT_EQ(job->variants.count, 7);
    EXPECT_EQ(job->variants.seed, 4294967295u);
    // Checked first because indexing an empty vector on the next line would be undefined
    // behaviour.
    ASSERT_GE(job->variants.weights.size(), 1u);
    // The weights stay as written, 6, 3 and 1; they are not scaled to add up to 1.
    EXPECT_EQ(job->variants.weights[0], (std::vector<double>{6, 3, 1}));
    // Takes each variant out as a job of its own and checks which item of each list it got.
    // Variant 5, for one, has tile 5 mod 3 = 2, t2.png, west mask 5 mod 2 = 1, w1.png, and the
    // border seed for 5 mod 3 = 2. Variant 6 is back at the first item of all three lists.
    for (int v = 0; v < 7; ++v) {
        const JobSpec one = variantJob(*job, v);
        const std::string shown = "variant " + std::to_string(v);
        // Only the last part of the path is compared, so a folder put in front of the name makes
        // no difference.
        EXPECT_EQ(fs::path(one.tileAPath).filename().string(), "t" + std::to_string(v % 3) + ".png") << shown;
        EXPECT_EQ(fs::path(one.maskPath[0]).filename().string(), "w" + std::to_string(v % 2) + ".png") << shown;
        // A single file acts as a list of one: v mod 1 is 0, so all seven variants share s.png.
        EXPECT_EQ(fs::path(one.maskPath[1]).filename().string(), "s.png") << shown;
        // Terrains 1 and 2 have fields of their own in the job, so index 0 of upperTerrains is
        // terrain 3. This must hold before the next line follows generatedMasks, which may be
        // unset.
        ASSERT_TRUE(one.upperTerrains.at(0).generatedMasks) << shown;
        // The seed comes from the place in the list of 3 borders, v mod 3, and not from v itself:
        // variants 0, 3 and 6 get the same borders, as they get the same tile file.
        EXPECT_EQ(one.upperTerrains[0].generatedMasks->seed, variantSeed(40, v % 3)) << shown;
        // The job taken out stands for one variant, so its own count is 1 and not the 7 of the job
        // it came from.
        EXPECT_EQ(one.variants.count, 1) << shown;
    }
    EXPECT_EQ(variantSeed(40, 0), 40) << "variant 0 is the job without lists";
    // Where each file was named, for messages about it.
    EXPECT_EQ(variantJob(*job, 2).imageOrigins[0].at, "varied.quilt.toml:5: terrain 1 tile[3]");
}

ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

// Tiles of one flat colour a file and terrain, written as BMP files.
void writeFlatTiles(int W, int H, const std::vector<int>& files)
{
    // `files` holds one count for each terrain: {2, 3, 1} writes t0-0 and t0-1, t1-0 to t1-2, and
    // t2-0. The colour depends on terrain and file only, so a mix-up of either shows in the
    // pixels. A second call in the same folder writes over files of the same name, which changes
    // their size when W or H differ.
    for (std::size_t t = 0; t < files.size(); ++t)
        for (int i = 0; i < files[t]; ++i)
            fixtures::writeBmp("t" + std::to_string(t) + "-" + std::to_string(i) + ".bmp",
                               fixtures::makePicture(W, H, [&](int, int) { return fixtures::flatTileColour(static_cast<int>(t), i); }));
}

// Names files just as writeFlatTiles does, so the two must change together: fileList(1, 2) is
// ["t1-0.bmp", "t1-1.bmp"]. The count may not be more than was written for that terrain unless a
// missing file is wanted.
std::string fileList(int terrain, int files)
{
    std::string text = "[";
    for (int i = 0; i < files; ++i) text += (i ? ", \"t" : "\"t") + std::to_string(terrain) + "-" + std::to_string(i) + ".bmp\"";
    return text + "]";
}

// Too big an atlas of variants is refused once tile A's size is known: before terrain 2's
// second file or terrain 3's second one are read (neither is there), and before any folder.
TEST(VariantJobs, TooBigAnAtlasOfVariantsIsRefusedBeforeAnythingIsMade)
{
    TempDir dir;
    // One file a terrain is written, so the second names in the lists below lead nowhere and would
    // show in the error if they were opened. An atlas of three terrains is 9 tiles wide, 9 x 128 =
    // 1152, and takes 9 rows for each variant, 16 x 9 x 128 = 18432: only the height is past the
    // limit.
    writeFlatTiles(128, 128, {1, 1, 1});
    writeFile("big.quilt.toml", "shape = \"square\"\noutput = \"big\"\nvariants = 16\n[[terrain]]\ntile = \"t0-0.bmp\"\n[[terrain]]\n"
                                "tile = [\"t1-0.bmp\", \"gone-1.bmp\"]\nmasks = { generate = \"wavy\" }\n"
                                "[[terrain]]\ntile = [\"t2-0.bmp\", \"gone-2.bmp\"]\n");
    // The limit has to hold both for a plain run and for one that asks for the map editors' files
    // and the single cells.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--tiled", "--cells"}}) {
        std::vector<std::string> arguments = options;
        arguments.push_back("big.quilt.toml");
        const ProgramRun run = batch(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("a set of 3 terrains in 16 variants with tiles of 128 x 128 makes an atlas of 1152 x 18432 pixels, and "
                               "an atlas is at most 16384 x 16384."),
                  std::string::npos)
            << run.err;
        // Both missing files have "gone" in their names, so its absence shows that the run stopped
        // at the size and did not reach them.
        EXPECT_EQ(run.err.find("gone"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists("big"));
    }
    // Two terrains: the twelve tiles need no atlas, the map editors' files do.
    writeFlatTiles(512, 512, {1, 1});
    // Two terrains need 4 x 4 tiles a variant: 4 x 512 = 2048 wide and 16 x 4 x 512 = 32768 high.
    // This call's tiles replaced the 128 x 128 ones of the same names, so the size in the message
    // comes from the new files.
    writeFile("two.quilt.toml", "shape = \"square\"\noutput = \"two\"\nvariants = 16\n[[terrain]]\ntile = \"t0-0.bmp\"\n[[terrain]]\n"
                                "tile = [\"t1-0.bmp\", \"gone.bmp\"]\nmasks = { generate = \"wavy\", variants = 16 }\n");
    const ProgramRun run = batch({"--tiled", "two.quilt.toml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("a set of 2 terrains in 16 variants with tiles of 512 x 512 makes an atlas of 2048 x 32768 pixels"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("gone"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("two"));
}

// A file of a tile list of another size than terrain 1's tile is named by its key and place in
// the list, on both routes: before, a variant's own tile A of another size was taken for the
// size its tile B had to have, and terrain 2's tile was blamed.
TEST(VariantJobs, AListsFileOfAnotherSizeIsNamed)
{
    TempDir dir;
    writeFlatTiles(10, 10, {2, 2, 2});
    // Both sides differ from 10 x 10, and from each other, so the message also shows that width
    // and height are given in that order.
    fixtures::writeBmp("small.bmp", fixtures::makePicture(8, 6, [](int x, int y) { return rgb(20 + x, 30 + y, 40); }));
    const struct {
        const char* name;
        int terrain;  // from 0, whose list's second file is small.bmp
        std::string message;
    } cases[] = {
        {"terrain 1", 0, "varied.quilt.toml:4: terrain 1 tile[2]: 'small.bmp' is 8 x 6, not 10 x 10 as terrain 1's tile: every terrain's tile takes one size"},
        {"terrain 2", 1, "varied.quilt.toml:6: terrain 2 tile[2]: 'small.bmp' is 8 x 6, tile A 't0-1.bmp' is 10 x 10: every terrain's tile needs tile A's size"},
        {"terrain 3", 2, "varied.quilt.toml:9: terrain 3 tile[2]: 'small.bmp' is 8 x 6, tile A 't0-1.bmp' is 10 x 10: every terrain's tile needs tile A's size"},
    };
    // The wrong file is second in its list, so it first matters in variant 1. For terrains 2 and 3
    // the message therefore names t0-1.bmp, that variant's tile A; for terrain 1 the list's own
    // first file sets the size.
    for (const auto& c : cases) {
        std::string tiles[3] = {fileList(0, 2), fileList(1, 2), fileList(2, 2)};
        tiles[c.terrain] = "[\"t" + std::to_string(c.terrain) + "-0.bmp\", \"small.bmp\"]";
        writeFile("varied.quilt.toml", "shape = \"square\"\noutput = \"out\"\n[[terrain]]\ntile = " + tiles[0] + "\n[[terrain]]\ntile = " + tiles[1] +
                                           "\nmasks = { generate = \"wavy\" }\n[[terrain]]\ntile = " + tiles[2] + "\n");
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--preview", "p.png"}}) {
            std::vector<std::string> arguments = options;
            arguments.push_back("varied.quilt.toml");
            const ProgramRun run = batch(arguments);
            EXPECT_EQ(run.status, 1) << c.name;
            // The whole error output is compared, so a second message or a warning beside the
            // expected one fails the test too.
            EXPECT_EQ(run.err, "quiltforge-batch: " + c.message + "\n") << c.name << (options.empty() ? "" : ", --preview");
            EXPECT_FALSE(fs::exists("out")) << c.name;
        }
    }
}

// A job of three terrains with tile lists, weights, drawn border variants and a variant_seed.
void writeVariedJob()
{
    // The lists have 2, 3 and 1 files and the borders 2 and 4 variants, so the job has 4. Weights
    // of both lists meet in cells of terrains 1 and 2: variants 0 and 3 weigh 3 x 0 and 1 x 0,
    // variant 1 weighs 1 x 2 = 2 and variant 2 weighs 3 x 1 = 3. The zero thus rules out two
    // variants there and still leaves a choice.
    writeFlatTiles(10, 10, {2, 3, 1});
    writeFile("varied.quilt.toml", "shape = \"square\"\noutput = \"out\"\nvariant_seed = 99\n[[terrain]]\ntile = " + fileList(0, 2) +
                                       "\nweights = [3, 1]\n[[terrain]]\ntile = " + fileList(1, 3) +
                                       "\nweights = [0, 2, 1]\nmasks = { generate = \"ragged\", seed = 4, variants = 2 }\n"
                                       "[[terrain]]\ntile = " + fileList(2, 1) + "\nmasks = { generate = \"wavy\", seed = 8, variants = 4 }\n");
}

// The batch command makes the cells a band at a time from the levels; with --preview it loads
// the job whole as the window does. Both write the same files, byte for byte.
TEST(VariantJobs, TheBandedAndTheLoadedRoutesWriteTheSameBytes)
{
    TempDir dir;
    writeVariedJob();
    for (const std::string format : {"png", "bmp"}) {
        // This run must come first: it gets the folder "out", and the next one, finding that name
        // taken, writes to "out-02". Swapped, the comparison below would still hold but the names
        // a and b would mislead.
        const ProgramRun banded = batch({"--tiled", "--godot", "--cells", "--format", format, "varied.quilt.toml"});
        ASSERT_EQ(banded.status, 0) << banded.err;
        const ProgramRun loaded = batch({"--tiled", "--godot", "--cells", "--format", format, "--preview", "preview.png", "varied.quilt.toml"});
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(banded.err, loaded.err);
        const std::map<std::string, std::string> a = fixtures::folderFiles("out"), b = fixtures::folderFiles("out-02");
        // Two empty folders would compare as equal, so this makes sure that the cells were written
        // at all.
        EXPECT_GT(a.size(), 200u) << "the cells' files";
        ASSERT_EQ(a.size(), b.size()) << format;
        // With the sizes equal, finding each name of a in b means that both hold the same names.
        // count comes before at, which throws for a name that is not there.
        for (const auto& [name, bytes] : a) EXPECT_TRUE(b.count(name) && b.at(name) == bytes) << format << ": " << name;
        // Both folders go before the next format, or its first run would find "out" taken and the
        // comparison would read the last format's files.
        fs::remove_all("out");
        fs::remove_all("out-02");
    }
}

// The preview draws each cell of the sample map with the variant sample.tmx places there.
TEST(VariantJobs, ThePreviewsSampleMapIsTheOneSampleTmxPlaces)
{
    TempDir dir;
    writeVariedJob();
    const Result<JobSpec> job = readJob("varied.quilt.toml");
    ASSERT_TRUE(job) << job.error;
    const Result<LoadedJob> loaded = loadJob(*job);
    ASSERT_TRUE(loaded) << loaded.error;
    // Made from the same loaded job that the preview draws below, so a difference can only come
    // from how the two choose or place cells.
    const Result<std::vector<ExportFile>> files = atlasExportFiles(*loaded, {.tiled = true});
    ASSERT_TRUE(files) << files.error;
    ASSERT_TRUE(exportFiles("tiled", *files));
    pugi::xml_document tmx;
    // loadXmlFile returns the error as text, so an empty string means the file was read.
    ASSERT_EQ(xml_checks::loadXmlFile(tmx, "tiled/sample.tmx"), "");
    const pugi::xml_node layer = tmx.child("map").child("layer");
    const int columns = layer.attribute("width").as_int();
    std::vector<int> gids;
    std::stringstream data(layer.child("data").text().get());
    // The layer's data is tile numbers split by commas, row after row. Line breaks between rows do
    // no harm, as stoi skips white space before a number.
    for (std::string item; std::getline(data, item, ',');) gids.push_back(std::stoi(item));

    const MapGeometry geometry = mapGeometry(*loaded);
    // Rows are the number of cells divided by the columns: 24 cells in 6 columns make 4. The
    // division runs before the multiplication by H, so the order of the factors matters. The 8
    // leaves a margin past the last cell.
    const int width = geometry.x + columns * geometry.W + 8, height = geometry.y + static_cast<int>(gids.size()) / columns * geometry.H + 8;
    std::optional<DrawingArea> shown = OpenDrawingArea(width, height), placed = OpenDrawingArea(width, height);
    ASSERT_TRUE(shown && placed);
    // Both areas start from the same value, so pixels that no cell covers agree and only drawn
    // ones can differ.
    ClearDrawingArea(*shown, 0);
    ClearDrawingArea(*placed, 0);
    drawSampleMap(*shown, *loaded);
    std::set<int> variants;
    // Redraws the map from sample.tmx alone, to set beside the preview's own drawing. The file's
    // tile numbers start at 1 and the cells at 0, hence the - 1.
    for (std::size_t n = 0; n < gids.size(); ++n) {
        const Sprite* sprite = cellSprite(*loaded, gids[n] - 1);
        ASSERT_NE(sprite, nullptr) << "tile " << gids[n] - 1;
        // The cells of one variant follow each other, keyCount of them, so whole division gives
        // the variant: were keyCount 81, cell 80 would be of variant 0 and cell 81 of variant 1.
        variants.insert((gids[n] - 1) / keyCount(loaded->set));
        // n runs along the rows, so the remainder is the column and the quotient the row: with 6
        // columns, cell 14 is at column 2, row 2.
        const FramePixel at = cellOrigin(geometry, static_cast<int>(n) % columns, static_cast<int>(n) / columns);
        BlitSpriteKeyed(*placed, *sprite, at.x, at.y);
    }
    // If the map used one variant throughout, the pictures could match even with a preview that
    // ignored variants, and the comparison would prove little.
    EXPECT_GT(variants.size(), 1u);
    EXPECT_TRUE(samePicture(CaptureDrawingArea(*placed), CaptureDrawingArea(*shown), "variant-sample-map"));
}

}  // namespace
