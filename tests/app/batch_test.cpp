// The batch command, run as a program, against what the desktop program does for the same job
// on the scripted backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <map>
#include <set>
#include <thread>
#include <system_error>

#include "app/batch.h"
#include "app/driver.h"
#include "app/shared_options.h"
#include "export/godot_files.h"
#include "platform/system_error.h"
#include "export/output_folder.h"
#include "export/tiled_files.h"
#include "image/sprites.h"
#include "platform/folders.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;
using fixtures::withoutSeamWarnings;

// Runs the built command as a program of its own and hands back its exit status and both output
// streams. The child starts in the test's current folder with the test's environment, so a test
// enters its TempDir and calls setBatchThreads before it calls this.
ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

// One mask picture serves every layer, so what tells two layers apart in these jobs is only how
// the tiles are made from them. A square job leaves the third mask empty; an isometric one fills
// it. The pattern is not made to match at the tile edges, so these jobs can draw seam warnings,
// and many checks here pass the error text through withoutSeamWarnings first.
fixtures::TileJob tileJob(int W, int H, std::int32_t isometric, std::int32_t rowShift)
{
    // The mask is one pixel wider and higher than the tile. A pixel is red where x + 2y divides by
    // 5, else green: (1, 2) gives 5 and is red, (1, 1) gives 3 and is green. The slanted pattern
    // has no mirror or turn symmetry, so a tile placed the wrong way round comes out with
    // different pixels.
    const Picture mask = makePicture(W + 1, H + 1, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    return {.tileA = synth_pictures::tileA(W, H), .tileB = synth_pictures::tileB(W, H),
            .masks = {mask, mask, isometric ? mask : Picture{}}, .isometric = isometric, .rowShift = rowShift};
}

// The desktop program's frames on the scripted backend, for the job (also written as job.txt).
void runFrames(const fixtures::TileJob& job, const std::vector<scripted::FrameInput>& frames)
{
    // The scripted desktop is shared by the whole test process, so it is cleared before the job is
    // loaded; otherwise the frames a test reads back through presentedFrames could belong to an
    // earlier run.
    scripted::reset();
    LoadedJob shown = fixtures::loadWrittenTileJob(job);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    // The real save function is passed in, so an F2 among the queued frames writes an actual
    // folder to disk that the batch command's can be compared with. Reloading is left out: no
    // caller here asks for it.
    runFrameLoop(*area, shown, {.save = saveShownTiles, .reload = nullptr});
}

// Sets QUILTFORGE_THREADS for the batch runs that follow; empty unsets it.
void setBatchThreads(const std::string& value)
{
#ifdef _WIN32
    // On Windows, setting a variable to the empty string removes it, so this one call covers both
    // cases.
    _putenv_s("QUILTFORGE_THREADS", value.c_str());
#else
    // POSIX keeps a variable that is set to the empty string, so unsetting needs a call of its
    // own. The variable belongs to the whole test process and stays in force for the tests after
    // this one, which is why callers finish with setBatchThreads("").
    if (value.empty()) unsetenv("QUILTFORGE_THREADS");
    else setenv("QUILTFORGE_THREADS", value.c_str(), 1);
#endif
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> folderFiles(const fs::path& folder)
{
    // Keyed by the bare file name and not the path, so that the maps of two different folders are
    // equal exactly when both hold the same names with the same bytes. A missing file, an extra
    // file and a changed byte all make them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    return files;
}

// Two digits with a leading zero, as the tiles are named on disk: 7 gives "07.bmp" and 11 gives
// "11.bmp".
std::string fileName(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
}

// The desktop program runs first, inside the test process, and takes the folder name grass. The
// batch command then runs on the same job.txt in the same place, finds the name taken and writes
// grass-02, which leaves both results side by side to compare byte for byte.
TEST(Batch, WritesWhatF2WritesAndPrintsTheFolder)
{
    // One job of each shape, since square tiles are turned into place and isometric ones mirrored.
    // The isometric one also has an odd height pairing and a rowShift, so that this field has to
    // come through job.txt as well.
    const struct {
        const char* name;
        fixtures::TileJob job;
    } cases[] = {{"square 6 x 6", tileJob(6, 6, 0, 0)}, {"isometric 9 x 4, rowShift 1", tileJob(9, 4, 1, 1)}};
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        runFrames(c.job, {{{kScanF2}}, {}});  // F2 released: the desktop program writes grass/
        ASSERT_TRUE(fs::is_directory("grass")) << c.name;

        const ProgramRun run = batch({"job.txt"});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(withoutSeamWarnings(run.err), "") << c.name;
        EXPECT_EQ(run.out, fixtures::shownFolder(dir.path, "grass-02") + "\n") << c.name;
        for (int n = 0; n < 12; ++n)
            EXPECT_EQ(fixtures::readFile("grass-02/" + fileName(n)), fixtures::readFile("grass/" + fileName(n)))
                << c.name << ", tile " << n;
        // The loop above looks at twelve known names and would not notice a file too many;
        // counting the folder's entries does.
        EXPECT_EQ(std::distance(fs::directory_iterator("grass-02"), fs::directory_iterator{}), 12) << c.name;
    }
}

// The plain run takes grass and the --tiled run grass-02, so the two sets of tiles can be compared
// within one folder. Twelve tiles and the three named files make the 15 entries counted at the
// end, which rules out leftovers.
TEST(Batch, TiledAddsItsThreeFilesToTheSameTiles)
{
    fixtures::TempDir dir;
    fixtures::loadWrittenTileJob(tileJob(8, 4, 1, 0));
    ASSERT_EQ(batch({"job.txt"}).status, 0);
    const ProgramRun run = batch({"--tiled", "job.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fixtures::shownFolder(dir.path, "grass-02") + "\n");
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(fixtures::readFile("grass-02/" + fileName(n)), fixtures::readFile("grass/" + fileName(n))) << n;
    for (const char* name : {"atlas.bmp", "tileset.tsx", "sample.tmx"}) EXPECT_TRUE(fs::is_regular_file(fs::path("grass-02") / name)) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator("grass-02"), fs::directory_iterator{}), 15);
}

// Names only, without contents, for comparing a folder with an exact expected set. Subfolders are
// listed too, which a later test relies on when it lists the current folder and expects "jobs"
// among the names.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The job of tileJob(8, 4, 1, 0) with tile A as an 8-bit RGB PNG "a.png" when asked.
JobSpec writeJob(ImageFormat tileAFormat)
{
    const fixtures::TileJob tiles = tileJob(8, 4, 1, 0);
    JobSpec job = fixtures::writeTileJob(tiles);
    if (tileAFormat == ImageFormat::bmp) return job;
    // The size has to agree with the tileJob(8, 4, 1, 0) above, because the samples appended below
    // are one flat run of 8 x 4 pixels with three samples each, 96 in all.
    png_builder::Image png{8, 4, png_builder::kRgb, 8};
    // A Colour holds red in its lowest byte, then green, then blue, while the PNG wants the
    // samples in the order red, green, blue. Taking the bytes from the lowest up gives that order.
    for (const Colour c : tiles.tileA.pixels)
        png.samples.insert(png.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                               static_cast<std::uint16_t>(c >> 16 & 0xFF)});
    const std::vector<std::uint8_t> bytes = png_builder::encode(png);
    // Built from a pair of iterators, the string keeps the zero bytes a PNG contains; built from a
    // char pointer it would end at the first of them.
    fixtures::writeFile("a.png", std::string(bytes.begin(), bytes.end()));
    // The job was already written with a.bmp as tile A. Changing the path and passing the job
    // through useJob makes job.txt name the PNG, and the caller gets the job as it now stands.
    job.tileAPath = "a.png";
    return fixtures::useJob(job);
}

// --godot writes a PNG atlas, whatever the tiles' format; with --tiled too, that one atlas
// serves both and tileset.tsx names it.
TEST(Batch, GodotAddsAPngAtlasTheTileSetAndTheScene)
{
    // Four runs in one folder take the names grass to grass-04 in turn, and the later checks
    // depend on that order: grass gives the reference tiles, grass-02 the reference PNG atlas and
    // Tiled files, grass-03 is --godot alone and grass-04 both exports together. Without --format
    // the tiles take tile A's format, hence the two rounds.
    for (const ImageFormat format : {ImageFormat::bmp, ImageFormat::png}) {
        const std::string ext = imageExtension(format), name = "tile A " + ext;
        fixtures::TempDir dir;
        const JobSpec job = writeJob(format);
        ASSERT_EQ(batch({"job.txt"}).status, 0) << name;                                  // grass: the tiles
        ASSERT_EQ(batch({"--tiled", "--format", "png", "job.txt"}).status, 0) << name;  // grass-02: a PNG atlas
        const ProgramRun godot = batch({"--godot", "job.txt"});
        EXPECT_EQ(godot.status, 0) << name << ": " << godot.err;
        EXPECT_EQ(godot.out, fixtures::shownFolder(dir.path, "grass-03") + "\n") << name;
        const ProgramRun both = batch({"--tiled", "--godot", "job.txt"});
        EXPECT_EQ(both.status, 0) << name << ": " << both.err;
        EXPECT_EQ(both.out, fixtures::shownFolder(dir.path, "grass-04") + "\n") << name;

        std::set<std::string> tiles;
        for (int n = 0; n < 12; ++n) tiles.insert((n < 10 ? "0" : "") + std::to_string(n) + ext);
        // Both sets begin with the twelve tiles and are compared whole with the folder, so an
        // atlas.bmp written beside atlas.png would fail the test, as would a Tiled file in a run
        // that asked only for Godot.
        std::set<std::string> godotOnly = tiles, withTiled = tiles;
        godotOnly.insert({"atlas.png", "tileset.tres", "sample.tscn"});
        withTiled.insert({"atlas.png", "tileset.tres", "sample.tscn", "tileset.tsx", "sample.tmx"});
        EXPECT_EQ(filesIn("grass-03"), godotOnly) << name;
        EXPECT_EQ(filesIn("grass-04"), withTiled) << name;

        const Result<LoadedJob> loaded = loadJob(job);
        ASSERT_TRUE(loaded);
        // The expected tile set and scene are made by calling the export functions directly for
        // tiles of 8 x 4, the size writeJob uses. This checks that the command passes them the
        // right arguments; whether their text is right is not decided here.
        const std::string tres = godotTileSet(cornerSet(2, 8, 4), true, tiledNames(job));
        for (const char* folder : {"grass-03/", "grass-04/"}) {
            for (const std::string& tile : tiles)
                EXPECT_EQ(fixtures::readFile(folder + tile), fixtures::readFile("grass/" + tile)) << name << ", " << folder << tile;
            EXPECT_EQ(fixtures::readFile(folder + std::string("atlas.png")), fixtures::readFile("grass-02/atlas.png")) << name << ", " << folder;
            EXPECT_EQ(fixtures::readFile(folder + std::string("tileset.tres")), tres) << name << ", " << folder;
            EXPECT_EQ(fixtures::readFile(folder + std::string("sample.tscn")), sampleScene(cornerSet(2, 8, 4))) << name << ", " << folder;
        }
        for (const char* file : {"tileset.tsx", "sample.tmx"})
            EXPECT_EQ(fixtures::readFile(std::string("grass-04/") + file), fixtures::readFile(std::string("grass-02/") + file)) << name << ", " << file;
        // The reference tileset.tsx came from a run with --format png, so it names atlas.png
        // anyway; this looks at the text itself, so the claim does not rest on the two files being
        // equal.
        EXPECT_NE(fixtures::readFile("grass-04/tileset.tsx").find("source=\"atlas.png\" width="), std::string::npos) << name;
        // Searching backwards from position 0 can match at the very start only, so a result of 0
        // means that the file begins with the eight-byte PNG signature, whatever its name says.
        EXPECT_EQ(fixtures::readFile("grass-04/atlas.png").rfind("\x89PNG\r\n\x1a\n", 0), 0u) << name;
    }
}

// The preview picture is a PNG or a BMP file as its name ends, in any case; another ending is
// wrong usage, refused before anything is written.
TEST(Batch, PreviewIsTheSecondPresentedFrame)
{
    fixtures::TempDir dir;
    // Two frames without any key: the check below reads presentedFrames()[1], so at least two have
    // to be presented. As F2 is not pressed, no folder is written here and the batch runs below
    // begin with grass.
    runFrames(tileJob(16, 8, 1, 1), {{}, {}});
    ASSERT_GE(scripted::presentedFrames().size(), 2u);
    const LoadedJob shown = fixtures::loadWrittenTileJob(tileJob(16, 8, 1, 1));

    const struct {
        const char* name;
        const char* signature;
    } cases[] = {{"preview.bmp", "BM"}, {"preview.png", "\x89PNG\r\n\x1a\n"}, {"Shot.PNG", "\x89PNG\r\n\x1a\n"}, {"shot.Bmp", "BM"}};
    // Each of these four runs also writes its tiles, to grass, grass-02, grass-03 and grass-04.
    // The run after the loop therefore prints grass-05, and a refused command that still wrote
    // something would leave grass-06.
    for (const auto& c : cases) {
        const ProgramRun run = batch({"--preview", c.name, "job.txt"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        // The signature is checked apart from the pixels, because the loader takes both formats: a
        // BMP saved under a .png name would load and show the same picture.
        EXPECT_EQ(fixtures::readFile(c.name).rfind(c.signature, 0), 0u) << c.name;
        const Result<Sprite> preview = LoadSpriteImage(c.name);
        ASSERT_TRUE(preview) << c.name;
        // The window also shows the job's warnings over the picture; the file is the picture alone.
        EXPECT_TRUE(samePicture(scripted::presentedFrames()[1], frame_reference::withWarningStrip(SpritePicture(*preview), shown),
                                "batch-preview"))
            << c.name;
    }
    // An existing file of that name is replaced, and nothing else is left beside it.
    const ProgramRun again = batch({"job.txt", "--preview", "preview.bmp"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, fixtures::shownFolder(dir.path, "grass-05") + "\n");
    // The dot at the end matters: preview.bmp itself does not contain "preview.bmp.", but a
    // working file named after it with something added would.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find("preview.bmp."), std::string::npos) << entry.path();

    // "preview.png.txt" has the right ending in the middle and "png" has the letters without a
    // dot, so the rule has to look at the real end of the name. Status 2 marks wrong usage, where
    // a job that fails gives 1.
    for (const char* name : {"preview.jpg", "preview", "preview.png.txt", "png"}) {
        const ProgramRun wrong = batch({"--preview", name, "job.txt"});
        EXPECT_EQ(wrong.status, 2) << name;
        EXPECT_EQ(wrong.err, usageErrorText("quiltforge-batch", "--preview needs a file name that ends with .png or .bmp", kBatchUsage)) << name;
        EXPECT_FALSE(fs::exists(name)) << name;
        EXPECT_FALSE(fs::exists("grass-06")) << name;
    }
}

TEST(Batch, ErrorsGoToStandardErrorWithStatusOne)
{
    // Each case starts from a job that works and breaks one thing in it, so the message can have
    // only that cause. The expected text is the whole of standard error apart from seam warnings,
    // including the indented second line that gives the reason.
    const struct {
        const char* name;
        std::function<void()> prepare;  // in a fresh folder holding a good job.txt and its images
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"missing job file", [] {}, {"none.txt"}, "quiltforge-batch: can't open job-file\n  no such file 'none.txt'\n"},
        {"a folder for a job file", [] { fs::create_directory("folder.quilt.toml"); }, {"folder.quilt.toml"},
         "quiltforge-batch: can't open job-file\n  'folder.quilt.toml' is a folder\n"},
#ifndef _WIN32
        // Files that cannot be opened, to root too: the system's words from the open.
        {"a job file that links to itself", [] { fs::create_symlink("loop.txt", "loop.txt"); }, {"loop.txt"},
         "quiltforge-batch: can't open job-file\n  'loop.txt' cannot be read: " + std::generic_category().message(ELOOP) + "\n"},
        {"a tile that links to itself", [] { fs::remove("b.bmp"), fs::create_symlink("b.bmp", "b.bmp"); }, {"job.txt"},
         "quiltforge-batch: can't load 'b.bmp'!\n  not readable: " + std::generic_category().message(ELOOP) + "\n"},
#endif
        {"no magic line: read as TOML", [] { fixtures::writeFile("job.txt", "job\n"); }, {"job.txt"},
         "quiltforge-batch: invalid job-file (job.txt:1:4: Error while parsing key-value pair: expected '=', saw '\\n')\n"},
        {"missing tile A", [] { fs::remove("a.bmp"); }, {"job.txt"}, "quiltforge-batch: can't load 'a.bmp'!\n  no such file\n"},
        {"a PNG named .bmp", [] { fixtures::writeFile("b.bmp", "\x89PNG\r\n\x1a\n"); }, {"job.txt"},
         "quiltforge-batch: can't load 'b.bmp'!\n  cut short\n"},
        {"a square job with a tile that is not square",
         [] { fixtures::writeBmp("a.bmp", synth_pictures::tileA(6, 5)); }, {"job.txt"},
         "quiltforge-batch: width and heigh are different\nor 'isometric' is invalid.\n"},
        {"output folder in use as a file", [] { fixtures::writeFile("grass", "x"); }, {"job.txt"},
         "quiltforge-batch: file- or directory-error while saving.\nnothing saved.\n  'grass' is a file, not a folder\n"},
        {"output folder in a folder that is not there",
         [] {
             // The good job is read back, given an output name inside a folder that does not
             // exist, and written to job.txt again, so everything but the output name stays valid.
             // The command reports the missing parent folder and does not create it.
             JobSpec job = *readJobFile("job.txt");
             job.outputName = "levels/grass";
             fixtures::useJob(job);
         },
         {"job.txt"}, "quiltforge-batch: file- or directory-error while saving.\nnothing saved.\n  the folder 'levels' does not exist\n"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        fixtures::loadWrittenTileJob(tileJob(6, 6, 0, 0));
        c.prepare();
        const ProgramRun run = batch(c.arguments);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(withoutSeamWarnings(run.err), c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // This matters most where grass is a file: a name that is taken by a folder is passed over
        // for grass-02, but a file in its place is an error and must not lead to the next number.
        EXPECT_FALSE(fs::exists("grass-02")) << c.name;
    }
}

// A classic job's image that gives no picture: the message names it, as the preview's box does,
// and a second line, indented, says what is wrong with the file.
TEST(Batch, AnImageThatCannotBeLoadedGetsItsCauseOnALineOfItsOwn)
{
    fixtures::TempDir dir;
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(6, 6));
    const std::string bmp = fixtures::readFile("b.bmp");
    // An even grey image, 6 x 6 pixels of three samples or 108 samples of 200, is enough: the
    // cases below alter the encoded bytes, and the picture itself is not looked at.
    const std::string png = [] {
        png_builder::Image image{6, 6, png_builder::kRgb, 8};
        image.samples.assign(6 * 6 * 3, 200);
        const std::vector<std::uint8_t> bytes = png_builder::encode(image);
        return std::string(bytes.begin(), bytes.end());
    }();
    // The same file claiming 9000 x 9000 pixels: big-endian in a PNG, little-endian in a BMP.
    std::string hugePng = png, hugeBmp = bmp, damagedPng = png, vastPng = png, vastBmp = bmp;
    // In a PNG the width begins at byte 16, after the 8-byte signature and the first chunk's
    // length and type, and the height follows at 20. 0x2328 is 9000. The length 8 is given because
    // the literal contains zero bytes. The chunk's checksum is left as it was, so the expected
    // message also shows that the size is judged before the checksum.
    hugePng.replace(16, 8, std::string("\0\0\x23\x28\0\0\x23\x28", 8));
    // Sizes whose products do not fit in 64 bits.
    vastPng.replace(16, 8, std::string("\xEE\x6B\x28\x00\xEE\x6B\x28\x00", 8));
    // A BMP holds its width at byte 18 and its height at 22, lowest byte first, so these bytes
    // read 0x7FFFFFFF, or 2147483647, twice. For the PNG above, 0xEE6B2800 is 4000000000: the
    // pixel count, 16 times 10 to the 18th, still fits in 64 unsigned bits, but three bytes a
    // pixel no longer do.
    vastBmp.replace(18, 8, std::string("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8));
    // Bytes 28 and 29 are the bits per pixel, raised here to 65535. With the sides above, a row's
    // length times the number of rows goes far past 64 bits, so a size limit computed by plain
    // multiplication could wrap round to a small number and let the file through.
    vastBmp.replace(28, 2, std::string("\xFF\xFF", 2));
    hugeBmp.replace(18, 8, std::string("\x28\x23\0\0\x28\x23\0\0", 8));
    // A PNG ends with the 12 bytes of its IEND chunk, and the 4 bytes before them are the IDAT
    // chunk's checksum. Counting 20 back from the end therefore lands just before that checksum,
    // in the last bytes of the IDAT data, and the damage is reported for IDAT.
    damagedPng[png.size() - 20] ^= 0x55;  // in the pixel data: a checksum fails, the file is whole
    const struct {
        const char* name;
        std::string bytes;  // tile B's content
        const char* cause;
    } cases[] = {
        {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF", "not a PNG or BMP file (it looks like JPEG)"},
        {"GIF", "GIF89a\1\0\1\0", "not a PNG or BMP file (it looks like GIF)"},
        {"text", "hello", "not a PNG or BMP file"},
        {"empty", "", "an empty file"},
        {"a PNG cut short", png.substr(0, png.size() / 2), "cut short"},
        {"a BMP cut short in its rows", bmp.substr(0, bmp.size() - 10), "cut short"},
        {"a BMP cut short in its header", bmp.substr(0, 40), "cut short"},
        {"a PNG over the pixel limit", hugePng, "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 9000 x 9000"},
        {"a BMP over the pixel limit", hugeBmp, "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 9000 x 9000"},
        {"a PNG of 4 000 000 000 x 4 000 000 000", vastPng, "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 4000000000 x 4000000000"},
        {"a BMP of 2^31 - 1 rows of 2^31 - 1 pixels", vastBmp,
         "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 2147483647 x 2147483647"},
        {"a damaged PNG", damagedPng, "a damaged PNG file: the CRC of its IDAT chunk is wrong"},
    };
    for (const auto& c : cases) {
        // The whole job is written afresh in every round, so that only the b.bmp replaced on the
        // next line is bad and no earlier case's bytes remain.
        fixtures::loadWrittenTileJob(tileJob(6, 6, 0, 0));
        fixtures::writeFile("b.bmp", c.bytes);
        const ProgramRun run = batch({"job.txt"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, std::string("quiltforge-batch: can't load 'b.bmp'!\n  ") + c.cause + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }

    // Names as a job file can hold them by mistake.
    const struct {
        // Here the image files are good and the name in the job is wrong. The message quotes the
        // name exactly as the job has it, so the trailing spaces stay visible between the quotes.
        const char* name;
        const char* path;  // tile B's path in the job; b.bmp is there, good
        const char* cause;
    } names[] = {
        {"trailing spaces", "b.bmp  ", "the name ends in spaces"},
        {"a folder", "art", "a folder, not an image file"},
        {"an empty line", "", "the name is empty"},
        {"no such file", "c.bmp", "no such file"},
    };
    fs::create_directory("art");
    for (const auto& c : names) {
#ifdef _WIN32
        if (std::string(c.path).ends_with(' ')) continue;  // Windows drops them and finds b.bmp
#endif
        JobSpec job = fixtures::writeTileJob(tileJob(6, 6, 0, 0));
        job.tileBPath = c.path;
        fixtures::useJob(job);
        const ProgramRun run = batch({"job.txt"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, std::string("quiltforge-batch: can't load '") + c.path + "'!\n  " + c.cause + "\n") << c.name;
    }
    // --new reads tile A the same way.
    fixtures::writeFile("grass.jpg", "\xFF\xD8\xFF\xE0\0\x10JFIF");
    // With --new the tiles come from the command line and not from a job, yet the message is the
    // same. The job file must not appear either, so tile A has to be read before anything is
    // written.
    const ProgramRun newJob = batch({"--new", "n.quilt.toml", "--shape", "square", "grass.jpg", "b.bmp"});
    EXPECT_EQ(newJob.status, 1);
    EXPECT_EQ(newJob.err, "quiltforge-batch: can't load 'grass.jpg'!\n  not a PNG or BMP file (it looks like JPEG)\n");
    EXPECT_FALSE(fs::exists("n.quilt.toml"));
    // The desktop program's box keeps the message alone.
    scripted::reset();
    // This form of runProgram runs the desktop program inside the test, on the scripted backend.
    // It reads the job.txt left by the last case above, the one naming c.bmp. The failure goes to
    // a message box without the line giving the cause, and the program still returns 0.
    EXPECT_EQ(runProgram("job.txt"), 0);
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].text, "can't load 'c.bmp'!");
}

// Tile B or a mask smaller than tile A is taken as before, and each is named on standard error
// with its size and tile A's; the exit status stays 0.
TEST(Batch, ImagesSmallerThanTileAAreNamedInAWarning)
{
    // A mask of one key throughout. Its content plays no part in the check, so a case can name any
    // size it needs.
    const auto red = [](int W, int H) { return makePicture(W, H, [](int, int) { return redKey; }); };
    // The masks tileJob writes are one pixel larger than the tile, so the unchanged ones give no
    // warning. Being short in one direction is enough for one: tile B at 4 x 7 is taller than tile
    // A's 6 x 6 but narrower, and mask 0 at 7 x 3 is wide enough but too low.
    const struct {
        const char* name;
        bool isometric;
        std::function<void()> prepare;  // in a folder holding job.txt and its images of 6 x 6 (8 x 4 isometric)
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"a mask smaller both ways", false, [&] { fixtures::writeBmp("mask1.bmp", red(5, 5)); }, {"job.txt"},
         "quiltforge-batch: warning: mask 1 'mask1.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"},
        {"tile B narrower, a mask lower", false,
         [&] {
             fixtures::writeBmp("b.bmp", synth_pictures::tileB(4, 7));
             fixtures::writeBmp("mask0.bmp", red(7, 3));
         },
         {"job.txt"},
         "quiltforge-batch: warning: tile B 'b.bmp' is 4 x 7, smaller than tile A's 6 x 6\n"
         "quiltforge-batch: warning: mask 0 'mask0.bmp' is 7 x 3, smaller than tile A's 6 x 6\n"},
        {"the whole set made, for --tiled", false, [&] { fixtures::writeBmp("mask1.bmp", red(5, 5)); }, {"--tiled", "job.txt"},
         "quiltforge-batch: warning: mask 1 'mask1.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"},
        {"an isometric job's mask 2", true, [&] { fixtures::writeBmp("mask2.bmp", red(8, 3)); }, {"job.txt"},
         "quiltforge-batch: warning: mask 2 'mask2.bmp' is 8 x 3, smaller than tile A's 8 x 4\n"},
        {"several jobs: each line names its job", false, [&] { fixtures::writeBmp("mask1.bmp", red(5, 5)); }, {"job.txt", "job.txt"},
         "quiltforge-batch: job.txt: warning: mask 1 'mask1.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"
         "quiltforge-batch: job.txt: warning: mask 1 'mask1.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"},
        {"a TOML job names the line and key", false,
         [&] {
             fixtures::writeBmp("mask1.bmp", red(5, 5));
             // The masks key is on the sixth line of this text: shape, two lines for the first
             // terrain, two for the second, then masks. That is the 6 in the expected message.
             fixtures::writeFile("job.quilt.toml", "shape = \"square\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\n"
                                                   "masks = { west = \"mask0.bmp\", south_west = \"mask1.bmp\" }\n");
         },
         {"job.quilt.toml"},
         "quiltforge-batch: warning: job.quilt.toml:6: terrain 2 masks.south_west: 'mask1.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        fixtures::writeTileJob(c.isometric ? tileJob(8, 4, 1, 0) : tileJob(6, 6, 0, 0));
        c.prepare();
        const ProgramRun run = batch(c.arguments);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(withoutSeamWarnings(run.err), c.err) << c.name;
        // Whatever does not begin with "--" counts as a job, which works because no case here has
        // an option that takes a value. Each job prints one folder, so the lines on standard
        // output must equal this count: 2 for the case that names job.txt twice.
        const auto jobs = std::count_if(c.arguments.begin(), c.arguments.end(), [](const std::string& a) { return !a.starts_with("--"); });
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), jobs) << c.name << ": " << run.out;  // a folder each
    }
}

// The preview is written after the tiles, so its failure comes when the folder is already
// complete. The folder's name is still printed, and only the status and standard error tell of the
// failure. The missing folder for the preview is not created.
TEST(Batch, APreviewThatCannotBeWrittenFailsAfterTheTiles)
{
    fixtures::TempDir dir;
    fixtures::loadWrittenTileJob(tileJob(6, 6, 0, 0));
    const ProgramRun run = batch({"--preview", "no-folder/preview.bmp", "job.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, fixtures::shownFolder(dir.path, "grass") + "\n");  // the tiles are complete and stay
    // Under the message, why: the system's words for a folder that is not there.
#ifdef _WIN32
    const std::string reason = systemErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
    const std::string reason = systemErrorText(ENOENT);
#endif
    EXPECT_EQ(withoutSeamWarnings(run.err), "quiltforge-batch: can't write the preview 'no-folder/preview.bmp'!\n  " + reason + "\n");
    EXPECT_FALSE(fs::exists("no-folder"));
}

// What the batch command prints is its result: when standard output cannot take it (a full
// disk, a closed descriptor), the command says so on standard error and ends with status 1.
TEST(Batch, OutputThatCannotBeWrittenFails)
{
#ifdef _WIN32
    // The whole body below needs /dev/full and a POSIX shell, so on Windows the test is reported
    // as skipped and not as passed.
    GTEST_SKIP() << "Windows has no device like /dev/full that refuses every write";
#else
    const struct {
        const char* program;
        const char* arguments;
        const char* err;
    } cases[] = {
        {QF_BATCH_PROGRAM, "job.txt", "quiltforge-batch: can't write to standard output!\n"},
        {QF_BATCH_PROGRAM, "--help", "quiltforge-batch: can't write to standard output!\n"},
        {QF_BATCH_PROGRAM, "--version", "quiltforge-batch: can't write to standard output!\n"},
        {QF_DESKTOP_PROGRAM, "--help", "quiltforge: can't write to standard output!\n"},
    };
    // Writing to /dev/full fails as on a full disk, while ">&-" starts the program with standard
    // output closed. Output to a file is usually buffered, so such an error may show only when the
    // buffer is flushed; a program that looked at its writes alone could end with status 0.
    for (const char* output : {">/dev/full", ">&-"}) {
        for (const auto& c : cases) {
            // Run through the shell, since the redirections are the shell's. The program's path is
            // quoted in case it has spaces, and standard error goes to a file in the TempDir
            // entered on the next line, where it is read back.
            const std::string command = std::string("'") + c.program + "' " + c.arguments + " " + output + " 2>err.txt";
            fixtures::TempDir dir;
            fixtures::loadWrittenTileJob(tileJob(6, 6, 0, 0));
            const int status = std::system(command.c_str());
            // The value from std::system is a wait status: the exit code may be taken from it only
            // when the program ended normally, so WIFEXITED comes first. A program killed by a
            // signal fails the check.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command << ": " << status;
            EXPECT_EQ(withoutSeamWarnings(fixtures::readFile("err.txt")), c.err) << command;
        }
    }
#endif
}

TEST(Batch, CommandLine)
{
    using Kind = BatchRequest::Kind;
    using Jobs = std::vector<std::string>;
    // The parser is called directly here, with no program started. Flags a row leaves out are
    // expected to be false. The rows fix that options may stand before, between or after the jobs,
    // that "--" turns everything after it into job names, that "-" alone is a job name, and that
    // repeated jobs are kept in the order given.
    const struct {
        std::vector<std::string> arguments;
        Kind kind;
        Jobs jobs;
        const char* preview;
        bool tiled = false;
        bool godot = false;
        bool relativeToJob = false;
    } cases[] = {
        {{"job.txt"}, Kind::run, {"job.txt"}, ""},
        {{"--relative-to-job", "a.txt", "b.txt"}, Kind::run, {"a.txt", "b.txt"}, "", false, false, true},
        {{"--to-toml", "job.txt", "--relative-to-job"}, Kind::toToml, {"job.txt"}, "", false, false, true},
        {{"--", "--relative-to-job"}, Kind::run, {"--relative-to-job"}, ""},
        {{"--relative-to-job", "--new", "n.quilt.toml", "--shape", "square", "a.bmp", "b.bmp"}, Kind::usageError, {}, ""},
        {{"--preview", "p.bmp", "job.txt"}, Kind::run, {"job.txt"}, "p.bmp"},
        {{"job.txt", "--preview", "p.bmp"}, Kind::run, {"job.txt"}, "p.bmp"},
        {{"--", "--help"}, Kind::run, {"--help"}, ""},
        {{"--tiled", "job.txt"}, Kind::run, {"job.txt"}, "", true},
        {{"job.txt", "--tiled", "--preview", "p.bmp"}, Kind::run, {"job.txt"}, "p.bmp", true},
        {{"--", "--tiled"}, Kind::run, {"--tiled"}, ""},
        {{"--tiled", "--tiled", "job.txt"}, Kind::usageError, {}, ""},
        {{"--godot", "job.txt"}, Kind::run, {"job.txt"}, "", false, true},
        {{"job.txt", "--godot", "--tiled"}, Kind::run, {"job.txt"}, "", true, true},
        {{"--", "--godot"}, Kind::run, {"--godot"}, ""},
        {{"--check", "a.txt", "b.txt"}, Kind::run, {"a.txt", "b.txt"}, ""},
        {{"--check", "--tiled", "a.txt"}, Kind::usageError, {}, ""},
        {{"--check", "--preview", "p.bmp", "a.txt"}, Kind::usageError, {}, ""},
        {{"--check", "a.txt", "--check"}, Kind::usageError, {}, ""},
        {{"--godot", "job.txt", "--godot"}, Kind::usageError, {}, ""},
        {{"-"}, Kind::run, {"-"}, ""},
        {{"b.txt", "a.txt", "b.txt"}, Kind::run, {"b.txt", "a.txt", "b.txt"}, ""},
        {{"a.txt", "--tiled", "b.txt", "--", "--c"}, Kind::run, {"a.txt", "b.txt", "--c"}, "", true},
        {{"--preview", "p.bmp", "a.txt", "b.txt"}, Kind::usageError, {}, ""},
        {{"a.txt", "", "b.txt"}, Kind::usageError, {}, ""},
        {{"--help"}, Kind::help, {}, ""},
        {{"--version"}, Kind::version, {}, ""},
        {{}, Kind::usageError, {}, ""},
        {{""}, Kind::usageError, {}, ""},
        {{"--preview"}, Kind::usageError, {}, ""},
        {{"job.txt", "--preview"}, Kind::usageError, {}, ""},
        {{"--preview", "p.bmp", "--preview", "q.bmp", "job.txt"}, Kind::usageError, {}, ""},
        {{"--colour", "job.txt"}, Kind::usageError, {}, ""},
        {{"--help", "job.txt"}, Kind::usageError, {}, ""},
    };
    for (const auto& c : cases) {
        const BatchRequest request = parseBatchArguments(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << shown;
        EXPECT_EQ(request.jobPaths, c.jobs) << shown;
        EXPECT_EQ(request.previewPath, c.preview) << shown;
        EXPECT_EQ(request.tiled, c.tiled) << shown;
        EXPECT_EQ(request.godot, c.godot) << shown;
        EXPECT_EQ(request.relativeToJob, c.relativeToJob) << shown;
        // A request has a problem text exactly when it is a usage error, so the caller can print
        // the problem without asking whether there is one, and a good request carries no stray
        // text.
        EXPECT_EQ(request.problem.empty(), c.kind != Kind::usageError) << shown;
    }

    fixtures::TempDir dir;
    const ProgramRun help = batch({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kBatchUsage);
    const ProgramRun version = batch({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quiltforge-batch ", 0), 0u) << version.out;
    // The usage text is written out in full here and not taken from a constant, so a changed
    // option list has to be changed in this test too. A usage error prints this short form; --help
    // prints the longer kBatchUsage.
    const ProgramRun wrong = batch({"--preview", "p.bmp", "a.txt", "b.txt"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "quiltforge-batch: --preview takes one job only\n"
                         "usage: quiltforge-batch [--relative-to-job] [--preview FILE] [--tiled] [--godot] [--cells]\n"
                         "                        [--format png|bmp] JOB...\n"
                         "       quiltforge-batch [--relative-to-job] --check JOB...\n"
                         "       quiltforge-batch --new NAME.quilt.toml --shape square|isometric TILE_A TILE_B\n"
                         "       quiltforge-batch [--relative-to-job] --to-toml JOB\n"
                         "       quiltforge-batch [--relative-to-job] --write-masks DIR JOB\n"
                         "       quiltforge-batch --help | --version\n"
                         "Try 'quiltforge-batch --help' for more.\n");
    // Of the three program runs above, neither the two that succeed nor the one refused may leave
    // a file behind, not even the p.bmp named in the refused one.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// Each bad command line names its own problem, and where two apply, the one met first reading
// left to right: an option's missing value before its repetition for --preview, the repetition
// first for the others; a value is taken even when it looks like an option.
TEST(Batch, EachBadCommandLineSaysWhatIsWrong)
{
    // The rows come in groups that show the order of the checks. In "--preview p.png --preview"
    // the second option has no value and that is reported, while "--format png --format" is
    // reported as given twice. In "--preview --tiled job.txt" the word --tiled is taken as the
    // file name, so the complaint is about its ending.
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{}, "no job file given"},
        {{"a.txt", ""}, "the job file's name is empty"},
        {{"-x", "job.txt"}, "unknown option -x"},
        {{"--bogus", "--help"}, "unknown option --bogus"},
        {{"job.txt", "--help"}, "--help takes nothing else"},
        {{"--help", "--version"}, "--help takes nothing else"},
        {{"--version", "job.txt"}, "--version takes nothing else"},
        {{"--preview", "", "job.txt"}, "--preview needs a file"},
        {{"--preview", "p.png", "--preview"}, "--preview needs a file"},
        {{"--preview", "p.png", "--preview", "q.png", "job.txt"}, "--preview given twice"},
        {{"--preview", "--tiled", "job.txt"}, "--preview needs a file name that ends with .png or .bmp"},
        {{"--format"}, "--format needs png or bmp"},
        {{"--format", "PNG", "job.txt"}, "--format needs png or bmp"},
        {{"--format", "--tiled", "png", "job.txt"}, "--format needs png or bmp"},
        {{"--format", "png", "--format"}, "--format given twice"},
        {{"--cells", "job.txt", "--cells"}, "--cells given twice"},
        {{"--check", "--check", "job.txt"}, "--check given twice"},
        {{"--tiled", "--tiled", "job.txt"}, "--tiled given twice"},
        {{"--godot", "--godot", "job.txt"}, "--godot given twice"},
        {{"--relative-to-job", "job.txt", "--relative-to-job"}, "--relative-to-job given twice"},
        {{"--new", ""}, "--new needs a job file name"},
        {{"--new", "n.quilt.toml", "--new"}, "--new given twice"},
        {{"--new", "--shape", "square", "a.png", "b.png"}, "--new needs a job file name that ends with .quilt.toml"},
        {{"--shape"}, "--shape needs square or isometric"},
        {{"--shape", ""}, "--shape needs square or isometric"},
        {{"--shape", "round"}, "--shape needs square or isometric, not 'round'"},
        {{"--shape", "square", "--shape"}, "--shape given twice"},
        {{"--to-toml", ""}, "--to-toml needs a job file"},
        {{"--to-toml", "a.txt", "--to-toml"}, "--to-toml given twice"},
        {{"--to-toml", "a.txt", "b.txt"}, "--to-toml takes one job file and nothing else"},
        {{"--write-masks", ""}, "--write-masks needs a folder"},
        {{"--write-masks", "d", "--write-masks"}, "--write-masks given twice"},
        {{"--write-masks", "d"}, "--write-masks takes one job file"},
        {{"--new", "n.quilt.toml", "--shape", "square", "--relative-to-job", "a.png", "b.png"},
         "--new takes no --relative-to-job: the new job's paths are its own folder's"},
        {{"--new", "n.quilt.toml", "a.png", "b.png"}, "--new needs --shape square or --shape isometric"},
        {{"--new", "n.quilt.toml", "--shape", "isometric", "a.png"}, "--new needs two tiles, TILE_A and TILE_B"},
        {{"--new", "n.quilt.toml", "--shape", "isometric", "a.png", ""}, "a tile's name is empty"},
    };
    for (const auto& c : cases) {
        const BatchRequest request = parseBatchArguments(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(request.kind, BatchRequest::Kind::usageError) << shown;
        EXPECT_EQ(request.problem, c.problem) << shown;
    }
}

// Both programs read --relative-to-job by one rule.
TEST(Batch, RelativeToJobIsReadAsTheDesktopProgramReadsIt)
{
    // The same arguments go to both parsers, and both the result and the problem text must agree.
    // After a repeated option the request is an error and its relativeToJob is expected to be
    // false. "--relative-to-job=yes" is refused as an option the programs do not know, and not
    // read as the flag with a value.
    const struct {
        std::vector<std::string> arguments;
        bool relativeToJob;
        bool usageError;
    } cases[] = {
        {{"job.txt"}, false, false},
        {{"--relative-to-job", "job.txt"}, true, false},
        {{"job.txt", "--relative-to-job"}, true, false},
        {{"--relative-to-job", "--relative-to-job", "job.txt"}, false, true},
        {{"--relative-to-job=yes", "job.txt"}, false, true},
        {{"--", "--relative-to-job"}, false, false},
    };
    for (const auto& c : cases) {
        const std::string shown = testing::PrintToString(c.arguments);
        const BatchRequest batchRequest = parseBatchArguments(c.arguments);
        const ProgramRequest programRequest = parseProgramArguments(c.arguments);
        EXPECT_EQ(batchRequest.relativeToJob, c.relativeToJob) << shown;
        EXPECT_EQ(programRequest.relativeToJob, c.relativeToJob) << shown;
        EXPECT_EQ(batchRequest.kind == BatchRequest::Kind::usageError, c.usageError) << shown;
        EXPECT_EQ(programRequest.kind == ProgramRequest::Kind::usageError, c.usageError) << shown;
        EXPECT_EQ(batchRequest.problem, programRequest.problem) << shown;
    }
}

// A classic job in jobs/ naming its images beside it, run from the folder above: its paths are
// the current directory's without --relative-to-job, its own folder's with it (output folder
// included), and --to-toml reads them so too. A TOML job's paths are its folder's either way.
TEST(Batch, RelativeToJobTakesAClassicJobsPathsFromItsFolder)
{
    fixtures::TempDir dir;
    fs::create_directory("jobs");
    // The job is written from inside jobs/, so job.txt names its images without a folder. Run from
    // there it works and leaves jobs/grass as the reference; run from the folder above, the same
    // names point at nothing.
    fs::current_path("jobs");
    fixtures::writeTileJob(tileJob(6, 6, 0, 0));
    ASSERT_EQ(batch({"job.txt"}).status, 0);  // jobs/grass: the job run from its own folder
    fs::current_path(dir.path);

    const ProgramRun without = batch({"jobs/job.txt"});
    EXPECT_EQ(without.status, 1);
    // The third line appears because the missing a.bmp does exist beside the job file. It is a
    // hint only: the command still fails and does not fall back to that folder by itself.
    EXPECT_EQ(without.err, "quiltforge-batch: can't load 'a.bmp'!\n  no such file\n"
                           "  the job file's folder has it: add --relative-to-job to take the job's paths from there\n");
    const ProgramRun with = batch({"--relative-to-job", "jobs/job.txt"});
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, fixtures::shownFolder(dir.path, "jobs/grass-02") + "\n");
    const std::map<std::string, std::string> expected = folderFiles("jobs/grass");
    // The maps are compared inside EXPECT_TRUE, so a failure reports the comparison alone and does
    // not print the bytes of twelve images.
    EXPECT_TRUE(folderFiles("jobs/grass-02") == expected);

    const ProgramRun converted = batch({"--relative-to-job", "--to-toml", "jobs/job.txt"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, "jobs/job.quilt.toml\n");
    EXPECT_NE(fixtures::readFile("jobs/job.quilt.toml").find("tile = \"a.bmp\""), std::string::npos);
    // The conversion above wrote a job file and no tiles, so the next free names in jobs/ are
    // grass-03 and grass-04. Both runs must give the reference files again, which also shows that
    // the converted job describes the same tiles as the classic one.
    const struct {
        std::vector<std::string> arguments;
        const char* folder;
    } tomlRuns[] = {{{"jobs/job.quilt.toml"}, "jobs/grass-03"}, {{"--relative-to-job", "jobs/job.quilt.toml"}, "jobs/grass-04"}};
    for (const auto& run : tomlRuns) {
        const ProgramRun toml = batch(run.arguments);
        EXPECT_EQ(toml.status, 0) << toml.err;
        EXPECT_EQ(toml.out, fixtures::shownFolder(dir.path, run.folder) + "\n");
        EXPECT_TRUE(folderFiles(run.folder) == expected) << run.folder;
    }
}

}  // namespace

TEST(Batch, ManyThreadsWriteTheSameFilesAsOne)
{
    // Sizes over 256 KiB a tile take the chunked pixel memory, which the threads share.
    const struct {
        // The small jobs stay under the size named above and the large ones pass it: at four bytes
        // a pixel, 300 x 300 is 360000 bytes and 512 x 256 is 524288, against 262144 in 256 KiB.
        // Each shape is there in both sizes.
        const char* name;
        fixtures::TileJob job;
    } jobs[] = {{"square 7 x 7", tileJob(7, 7, 0, 0)},
                {"square 300 x 300", tileJob(300, 300, 0, 0)},
                {"isometric 9 x 4, rowShift 1", tileJob(9, 4, 1, 1)},
                {"isometric 512 x 256", tileJob(512, 256, 1, 0)}};
    // The checks below depend on the layout of these rows: the format is at index 1, and a row of
    // three words is one with --tiled. The rows without --tiled come first, so their tiles become
    // the reference for the later ones.
    const std::vector<std::vector<std::string>> optionSets = {
        {"--format", "bmp"}, {"--format", "png"}, {"--format", "bmp", "--tiled"}, {"--format", "png", "--tiled"}};
    for (const auto& c : jobs) {
        // Without --tiled each tile goes to disk as it is made; with it, from the whole set.
        std::map<std::string, std::map<std::string, std::string>> tilesByFormat;
        for (const std::vector<std::string>& options : optionSets) {
            const std::string shown = c.name + (" " + testing::PrintToString(options));
            fixtures::TempDir dir;
            fixtures::writeTileJob(c.job);
            std::vector<std::string> arguments = options;
            arguments.push_back("job.txt");
            // Three runs of the same command follow in a fresh folder: one thread, 13 threads,
            // which is more than the twelve tiles, and the machine's own choice with the variable
            // unset. They write grass, grass-02 and grass-03 in that order, and the first is the
            // reference for the other two.
            setBatchThreads("1");
            const ProgramRun one = batch(arguments);
            setBatchThreads("13");
            const ProgramRun many = batch(arguments);
            setBatchThreads("");
            const ProgramRun machine = batch(arguments);
            ASSERT_EQ(one.status, 0) << shown << ": " << one.err;
            ASSERT_EQ(many.status, 0) << shown << ": " << many.err;
            ASSERT_EQ(machine.status, 0) << shown << ": " << machine.err;
            EXPECT_EQ(many.out, fixtures::shownFolder(dir.path, "grass-02") + "\n") << shown;
            const std::map<std::string, std::string> expected = folderFiles("grass");
            EXPECT_EQ(expected.size(), options.size() == 3 ? 15u : 12u) << shown;
            EXPECT_TRUE(folderFiles("grass-02") == expected) << shown << ": 13 threads";
            EXPECT_TRUE(folderFiles("grass-03") == expected) << shown << ": the machine's threads";
            std::map<std::string, std::string> tiles = expected;
            // The export files are taken out so that only tiles are left to compare; erasing a
            // name that is not in the map does nothing, so one list serves both formats.
            for (const char* name : {"atlas.bmp", "atlas.png", "tileset.tsx", "sample.tmx"}) tiles.erase(name);
            // The first row of a format stores its tiles here and the insertion reports true. For
            // the later row with --tiled the insertion does nothing, and the iterator leads to the
            // stored tiles, which must be equal to the new ones.
            const auto [earlier, first] = tilesByFormat.emplace(options[1], tiles);
            EXPECT_TRUE(first || earlier->second == tiles) << shown << ": the tiles as without --tiled";
        }
    }
}

// A folder of jobs for many-job runs: jobs/NAME.txt, each with images of its own under jobs/NAME/.
std::string writeNamedJob(const std::string& name, const fixtures::TileJob& job)
{
    // Moves into the job's own folder to write the images and then back, because writeTileJob
    // writes to the current folder. The returned path is meant for use from the top folder. The
    // output name in the text is not changed, so the tiles go to the top folder too. Calling it
    // again with the same name writes the same files over.
    const fs::path home = fs::current_path();
    fs::create_directories("jobs/" + name);
    fs::current_path("jobs/" + name);
    fixtures::writeTileJob(job);
    std::string text = fixtures::readFile("job.txt");
    fs::current_path(home);
    // The job file's image paths are relative to where the batch command runs: the top folder.
    for (const char* image : {"a.bmp", "b.bmp", "mask0.bmp", "mask1.bmp", "mask2.bmp"}) {
        // A square job has no mask2.bmp in its text, so a name that is not found is passed over.
        // Only the first place where each name stands is changed.
        const std::size_t at = text.find(image);
        if (at != std::string::npos) text.replace(at, std::string(image).size(), "jobs/" + name + "/" + image);
    }
    const std::string path = "jobs/" + name + ".txt";
    fixtures::writeFile(path, text);
    return path;
}

// The batch tells each line through its reporter on the thread that runs it, job by job in the
// order given, while the jobs run side by side on threads of their own.
TEST(Batch, TellsThroughItsReporterFromOneThread)
{
    fixtures::TempDir dir;
    std::vector<std::string> arguments;
    // The first job gets a name of its own, small, and the last keeps the default, grass, so each
    // expected line belongs to one job only. The missing job stands between them, which shows that
    // a failure is told in its turn and does not stop the job after it.
    fixtures::TileJob small = tileJob(6, 6, 0, 0);
    small.outputName = "small";
    arguments.push_back(writeNamedJob("small", small));
    arguments.push_back("missing.txt");
    arguments.push_back(writeNamedJob("big", tileJob(400, 400, 0, 0)));
    setBatchThreads("3");
    const BatchRequest request = parseBatchArguments(arguments);
    std::vector<std::string> told;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    // The callbacks change told and elsewhere without a lock. That is sound only because of the
    // rule being tested: if a worker thread called them, the stored thread id would differ and
    // elsewhere would turn true.
    const BatchReporter reporter{
        .result = [&](const std::string& line) {
            told.push_back("result " + line);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        .message = [&](const std::string& text) {
            // A message comes here without its final line end, which is put back before filtering,
            // since elsewhere the filter gets whole lines from standard error. A message that is
            // nothing but seam warnings becomes empty and is not recorded.
            if (withoutSeamWarnings(text + "\n").empty()) return;
            told.push_back("message " + text);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        .resultsKept = [] { return true; },
    };
    // Run inside the test and not as a program, since the thread a callback comes from can be seen
    // only from within. One job of the three fails, and that alone makes the status 1.
    const int status = runBatch(request, reporter);
    setBatchThreads("");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(elsewhere);
    // The message has "\r\n" between its lines here, while the tests that read the program's
    // standard error find "\n" in the same message: the reporter gets the text before that change.
    const std::vector<std::string> expected = {
        "result " + fixtures::shownFolder(dir.path, "small"),
        "message missing.txt: can't open job-file\r\n  no such file 'missing.txt'",
        "result " + fixtures::shownFolder(dir.path, "grass"),
    };
    EXPECT_EQ(told, expected);
}

TEST(Batch, ManyJobsInOneCall)
{
    fixtures::TempDir dir;
    const char* names[] = {"j0", "j1", "j2", "bad", "j4", "j5", "j6", "j7", "j8"};
    std::vector<std::string> arguments, outputs;
    for (std::size_t n = 0; n < std::size(names); ++n) {
        fixtures::TileJob job = tileJob(5 + static_cast<int>(n), 5 + static_cast<int>(n), 0, 0);
        // Odd positions become isometric, twice as wide as high, and rowShift alternates among
        // them: position 1 is 10 x 5 with rowShift 1, position 3 is 14 x 7 with 0. Even positions
        // stay square, so position 2 is 7 x 7. No two jobs have the same size, and files mixed up
        // between jobs would show.
        if (n % 2) job = tileJob(8 + 2 * static_cast<int>(n), 4 + static_cast<int>(n), 1, static_cast<std::int32_t>(n % 4 == 1));
        job.outputName = std::string("out-") + names[n];
        arguments.push_back(writeNamedJob(names[n], job));
    }
    fs::remove("jobs/bad/b.bmp");  // the job in the middle cannot load its tile B
    arguments.push_back("missing.txt");
    const ProgramRun run = batch(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withoutSeamWarnings(run.err), "quiltforge-batch: jobs/bad.txt: can't load 'jobs/bad/b.bmp'!\n  no such file\n"
                       "quiltforge-batch: missing.txt: can't open job-file\n  no such file 'missing.txt'\n");
    std::string expectedOut;
    // Standard output holds the folders of the jobs that worked, in the order of the arguments,
    // with no gap or blank line for the failed one. The two failures are on standard error, also
    // in order, each with its job's path in front.
    for (const char* name : names)
        if (std::string(name) != "bad") expectedOut += fixtures::shownFolder(dir.path, std::string("out-") + name) + "\n";
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_FALSE(fs::exists("out-bad"));
    // Each folder is what that job alone writes.
    for (std::size_t n = 0; n < std::size(names); ++n) {
        if (std::string(names[n]) == "bad") continue;
        // Run again by itself, the job finds its name taken by the run above and writes the -02
        // folder. Equal contents mean that running beside eight others changed nothing in its
        // files.
        const ProgramRun alone = batch({arguments[n]});
        ASSERT_EQ(alone.status, 0) << names[n] << ": " << alone.err;
        const std::string folder = std::string("out-") + names[n];
        EXPECT_EQ(alone.out, fixtures::shownFolder(dir.path, folder + "-02") + "\n");
        EXPECT_EQ(folderFiles(folder + "-02").size(), 12u) << names[n];
        EXPECT_TRUE(folderFiles(folder) == folderFiles(folder + "-02")) << names[n];
    }
}

TEST(Batch, JobsWithTheSameOutputNameGetFoldersOfTheirOwn)
{
    // The same job file many times over and two more jobs naming the same output: every run
    // makes its own complete folder, printed in the order given.
    for (const char* threads : {"1", "16"}) {
        fixtures::TempDir dir;
        setBatchThreads(threads);
        const std::string square = writeNamedJob("square", tileJob(6, 6, 0, 0));
        const std::string other = writeNamedJob("iso", tileJob(12, 6, 1, 1));
        // Twelve copies of the square job, the other job put in at position 5 and once more at the
        // end, make 14 jobs that all want the folder grass. One thread and sixteen must both give
        // 14 separate folders.
        std::vector<std::string> arguments(12, square);
        arguments.insert(arguments.begin() + 5, other);
        arguments.push_back(other);
        const ProgramRun run = batch(arguments);
        setBatchThreads("");
        EXPECT_EQ(run.status, 0) << threads << ": " << run.err;
        EXPECT_EQ(withoutSeamWarnings(run.err), "") << threads;
        std::vector<std::string> printed;
        for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
            printed.push_back(run.out.substr(at, end - at));
        ASSERT_EQ(printed.size(), arguments.size()) << threads << ": " << run.out;
        // A set drops repeated names, so its size equals the number of jobs only if no two runs
        // printed the same folder.
        EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()).size(), arguments.size()) << threads;
        std::map<std::string, std::string> squareFiles, isoFiles;
        for (std::size_t n = 0; n < arguments.size(); ++n) {
            ASSERT_TRUE(fs::is_directory(printed[n])) << printed[n];
            const std::map<std::string, std::string> files = folderFiles(printed[n]);
            EXPECT_EQ(files.size(), 12u) << printed[n];
            // The first folder of each kind becomes the reference for the rest of that kind. The
            // reference is chosen by the argument at the same position, so a folder printed out of
            // order would be compared with the wrong kind and fail.
            std::map<std::string, std::string>& same = arguments[n] == square ? squareFiles : isoFiles;
            if (same.empty()) same = files;
            EXPECT_TRUE(files == same) << threads << ": " << printed[n];
        }
        // Were the two kinds equal, the comparisons above could not tell a square job's folder
        // from an isometric one's.
        EXPECT_FALSE(squareFiles == isoFiles);
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 14 + 1) << threads;  // and jobs/
    }
}

namespace {

// --check: each job built and nothing written; "joins" or the seam warning on standard output,
// one line a job; status 1 when any does not join or fails.
TEST(Batch, CheckSaysWhetherTheTilesJoinAndWritesNothing)
{
    fixtures::TempDir dir;
    const std::string examples = QF_EXAMPLES_DIR;
    const std::string square = examples + "/square-grass-sand.quilt.toml";
    fixtures::writeTileJob(tileJob(6, 6, 0, 0));
    // The 2 can be followed in tileJob's pattern: along row 5, x + 2y is x + 10, so the pixels at
    // x = 0 and x = 5 are red and those from 1 to 4 green, and the key changes twice. Both masks
    // are the same picture, so both counts are 2.
    const std::string patterned = "quiltforge-batch: warning: tiles do not join: mask 0 crosses the south edge 2 times where "
                                  "mask 1 crosses it 2 times (tiles 00 and 09)\n";
    // With --check the seam finding is the result and goes to standard output, without the
    // program's name and "warning:" in front, so the rows cut that much off the text. With several
    // jobs each line begins with its job's path. A job that cannot be opened is still an error and
    // goes to standard error.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--check", square}, 0, "joins\n", ""},
        {{"--check", "job.txt"}, 1, patterned.substr(std::string_view("quiltforge-batch: warning: ").size()), ""},
        {{"--check", square, "job.txt"}, 1,
         square + ": joins\njob.txt: " + patterned.substr(std::string_view("quiltforge-batch: warning: ").size()), ""},
        {{"--check", "missing.txt", square}, 1, square + ": joins\n",
         "quiltforge-batch: missing.txt: can't open job-file\n  no such file 'missing.txt'\n"},
    };
    for (const auto& c : cases) {
        const std::string shown = testing::PrintToString(c.arguments);
        const ProgramRun run = batch(c.arguments);
        EXPECT_EQ(run.status, c.status) << shown;
        EXPECT_EQ(run.out, c.out) << shown;
        EXPECT_EQ(run.err, c.err) << shown;
        EXPECT_FALSE(fs::exists("grass")) << shown;
        EXPECT_FALSE(fs::exists(examples + "/grass")) << shown;
    }
    // Without --check the same warning goes to standard error and the status stays 0.
    const ProgramRun built = batch({"job.txt"});
    EXPECT_EQ(built.status, 0) << built.err;
    // The filter is not used here, since the seam warning is the thing being looked at: it must be
    // the whole of standard error, word for word what --check printed after its prefix.
    EXPECT_EQ(built.err, patterned);

    // Tiles that join but leave a hole in the map fail the check too: tile B with a black pixel.
    fs::create_directory("holed");
    fs::current_path("holed");
    const auto mask = [](auto green) { return makePicture(6, 6, [&](int x, int y) { return green(x, y) ? greenKey : redKey; }); };
    // Unlike tileJob's, these masks are made so that the tiles join: mask 0 is green in its left
    // half, mask 1 in its lower left quarter. That leaves the hole as the only thing for --check
    // to report.
    fixtures::TileJob holed{.tileA = synth_pictures::tileA(6, 6), .tileB = synth_pictures::tileB(6, 6),
                            .masks = {mask([](int x, int) { return x < 3; }), mask([](int x, int y) { return x < 3 && y >= 3; }), {}}};
    // Index 4 * 6 + 1 is the pixel at x = 1, y = 4. A half turn of the 6 x 6 tile takes it to (5 -
    // 1, 5 - 4) = (4, 1), which is on a higher row, and that is why the message names (4, 1) as
    // the first of the two empty pixels.
    holed.tileB.pixels[4 * 6 + 1] = 0;
    fixtures::writeTileJob(holed);
    fs::current_path(dir.path);
    const ProgramRun checked = batch({"--check", "--relative-to-job", "holed/job.txt"});
    EXPECT_EQ(checked.status, 1) << checked.err;
    // A classic job turns the whole tile, the hole with it: tiles 08 to 11 show tile A where it
    // lands, and the diagonal of tiles 04 and 05 has both its tiles' holes.
    EXPECT_EQ(checked.out, "the diagonal of tiles 04 and 05 leaves 2 pixels of the tile's shape empty, the first at (4, 1), as do "
                           "tiles 00, 01, 02, 03, 04, 05, 06, 07, tile B and the diagonal of tiles 06 and 07\n");
    const ProgramRun written = batch({"--relative-to-job", "holed/job.txt"});
    EXPECT_EQ(written.status, 0) << written.err;
    // An ordinary run reports the same finding as a warning and keeps status 0; comparing it with
    // the text --check gave holds the two wordings together.
    EXPECT_EQ(written.err, "quiltforge-batch: warning: " + checked.out);
}

}  // namespace

namespace {

// The folders a run printed, one a line, against the folders under the test's folder.
std::string shownFolders(const std::string& base, const std::vector<std::string>& folders)
{
    // The folders are joined in the order given, one a line, so comparing this text with a run's
    // output checks the names and their order at once.
    std::string shown;
    for (const std::string& folder : folders) shown += fixtures::shownFolder(base, folder) + "\n";
    return shown;
}

// Jobs side by side claim their output folders in the order given, not in the order they get
// there: the same job four times gets x, x-02, x-03 and x-04 in that order on every run, and so
// do jobs of which the first takes the longest. A job that fails after its claim leaves
// nothing, and the jobs after it keep the names they claimed.
TEST(Batch, FoldersAreClaimedInTheOrderTheJobsAreGiven)
{
    for (const char* threads : {"4", "16"}) {
        setBatchThreads(threads);
        // Jobs that claimed their folders as they arrived could still come out in the right order
        // now and then, so the run is repeated, each time in a new folder where x is free again.
        for (int round = 0; round < 4; ++round) {
            fixtures::TempDir dir;
            fixtures::TileJob tiles = tileJob(7, 7, 0, 0);
            tiles.outputName = "x";
            const std::string job = writeNamedJob("x", tiles);
            const ProgramRun run = batch({job, job, job, job});
            EXPECT_EQ(run.status, 0) << threads << ": " << run.err;
            EXPECT_EQ(run.out, shownFolders(dir.path, {"x", "x-02", "x-03", "x-04"})) << threads << " threads, round " << round;
            for (const char* folder : {"x", "x-02", "x-03", "x-04"}) EXPECT_EQ(folderFiles(folder).size(), 12u) << folder;
        }

        fixtures::TempDir dir;
        // The first job has 512 x 256 tiles and the others 8 x 4, so the later ones are done long
        // before it. If names went to whoever finished first, the big job would not get x.
        fixtures::TileJob big = tileJob(512, 256, 1, 0), small = tileJob(8, 4, 1, 0);
        big.outputName = small.outputName = "x";
        const std::vector<std::string> slowFirst = {writeNamedJob("big", big), writeNamedJob("small", small),
                                                    writeNamedJob("small", small), writeNamedJob("small", small)};
        const ProgramRun run = batch(slowFirst);
        EXPECT_EQ(run.status, 0) << threads << ": " << run.err;
        EXPECT_EQ(run.out, shownFolders(dir.path, {"x", "x-02", "x-03", "x-04"})) << threads;
        // The printed order alone would not show whose tiles are in x; a width of 512 does, since
        // the other jobs' tiles are 8 wide.
        const Result<Sprite> first = LoadSpriteImage("x/00.bmp");
        ASSERT_TRUE(first) << threads;
        EXPECT_EQ(first->width, 512) << threads << ": the first job's folder is x";

        // The second of four cannot load its tile B, after it has claimed x-02.
        const std::string good = writeNamedJob("good", small), bad = writeNamedJob("bad", small);
        // Tile B is removed after the job has been written, so the job file itself still reads
        // well and the failure comes from loading the image. The folders of the previous run go as
        // well, so that the numbering starts at x again.
        fs::remove("jobs/bad/b.bmp");
        fs::remove_all("x");
        for (const char* folder : {"x-02", "x-03", "x-04"}) fs::remove_all(folder);
        const ProgramRun failed = batch({good, bad, good, good});
        EXPECT_EQ(failed.status, 1) << threads;
        EXPECT_EQ(withoutSeamWarnings(failed.err), "quiltforge-batch: jobs/bad.txt: can't load 'jobs/bad/b.bmp'!\n  no such file\n")
            << threads;
        EXPECT_EQ(failed.out, shownFolders(dir.path, {"x", "x-03", "x-04"})) << threads;
        // The gap stays: x-02 is gone and the later jobs are not moved up to fill it. Listing the
        // current folder also shows that the failed job left nothing under any other name.
        EXPECT_EQ(filesIn("."), (std::set<std::string>{"jobs", "x", "x-03", "x-04"})) << threads;
    }
    setBatchThreads("");
}

// With several jobs a message names its job once: by its path as given, in place of the job
// file's name where the message names it already (the TOML job's place, the classic reader's
// brackets), else in front of the message. Alone, a job's message stays as it was.
TEST(Batch, AMessageOfOneJobAmongSeveralNamesItsFileOnce)
{
    fixtures::TempDir dir;
    fs::create_directory("jobs");
    fs::current_path("jobs");
    fixtures::writeTileJob(tileJob(6, 6, 0, 0));  // a.bmp, b.bmp, mask0.bmp, mask1.bmp and job.txt
    fixtures::writeBmp("small.bmp", makePicture(5, 5, [](int, int) { return redKey; }));
    fixtures::writeFile("cut.bmp", fixtures::readFile("mask0.bmp").substr(0, 100));
    fs::current_path(dir.path);
    const auto toml = [](const std::string& head, const std::string& west, const std::string& southWest) {
        return "shape = \"square\"\n" + head + "[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\nmasks = { west = \"" + west +
               "\", south_west = \"" + southWest + "\" }\n";
    };
    fixtures::writeFile("jobs/good.quilt.toml", toml("", "mask0.bmp", "mask1.bmp"));
    const std::string unreadable =
        "'cut.bmp' is cut short\n";
    const std::string elsewhere = "  no such file\n  the job file's folder has it: add --relative-to-job to take the job's paths from there\n";
    // Every job is run by itself and then behind a good one, and the two expected texts differ
    // only in how the job is named: typo.quilt.toml becomes jobs/typo.quilt.toml. The large file
    // is 1048576 characters and a line end, 1048577 bytes, one more than the limit. The last
    // message has no job name in it, so the path goes in front.
    const struct {
        const char* name;
        const char* job;
        std::string text;  // the job file's
        int status;        // alone
        std::string alone, together;
    } cases[] = {
        {"a mistake in the job file", "jobs/typo.quilt.toml", toml("rowshift = 1\n", "mask0.bmp", "mask1.bmp"), 1,
         "quiltforge-batch: typo.quilt.toml:2: unknown key rowshift (did you mean row_shift?)\n",
         "quiltforge-batch: jobs/typo.quilt.toml:2: unknown key rowshift (did you mean row_shift?)\n"},
        {"an image it names that cannot be read", "jobs/cut.quilt.toml", toml("", "cut.bmp", "mask1.bmp"), 1,
         "quiltforge-batch: cut.quilt.toml:6: terrain 2 masks.west: " + unreadable,
         "quiltforge-batch: jobs/cut.quilt.toml:6: terrain 2 masks.west: " + unreadable},
        {"a warning", "jobs/small.quilt.toml", toml("", "mask0.bmp", "small.bmp"), 0,
         "quiltforge-batch: warning: small.quilt.toml:6: terrain 2 masks.south_west: 'small.bmp' is 5 x 5, smaller than tile A's 6 x 6\n",
         "quiltforge-batch: warning: jobs/small.quilt.toml:6: terrain 2 masks.south_west: 'small.bmp' is 5 x 5, smaller than tile A's 6 x 6\n"},
        {"a job file too large", "jobs/huge.quilt.toml", std::string(1 << 20, '#') + "\n", 1,
         "quiltforge-batch: huge.quilt.toml: 1048577 bytes, more than a job file's 1 MiB\n",
         "quiltforge-batch: jobs/huge.quilt.toml: 1048577 bytes, more than a job file's 1 MiB\n"},
        {"a classic job that is not one", "jobs/typo.txt", "job\n", 1,
         "quiltforge-batch: invalid job-file (typo.txt:1:4: Error while parsing key-value pair: expected '=', saw '\\n')\n",
         "quiltforge-batch: invalid job-file (jobs/typo.txt:1:4: Error while parsing key-value pair: expected '=', saw '\\n')\n"},
        {"a message that does not name the job", "jobs/job.txt", fixtures::readFile("jobs/job.txt"), 1,
         "quiltforge-batch: can't load 'a.bmp'!\n" + elsewhere, "quiltforge-batch: jobs/job.txt: can't load 'a.bmp'!\n" + elsewhere},
    };
    for (const auto& c : cases) {
        fixtures::writeFile(c.job, c.text);
        const ProgramRun alone = batch({c.job});
        EXPECT_EQ(alone.status, c.status) << c.name;
        EXPECT_EQ(withoutSeamWarnings(alone.err), c.alone) << c.name;
        // The good job comes first and gives no message and no failure, so the status and the
        // filtered text of the pair are those of the second job.
        const ProgramRun together = batch({"jobs/good.quilt.toml", c.job});
        EXPECT_EQ(together.status, c.status) << c.name;
        EXPECT_EQ(withoutSeamWarnings(together.err), c.together) << c.name;
    }
}

// A printed folder has no "." or ".." steps, however the job's path and its output name reach
// it. The steps are read as text, so a link on the way stays as it is named; a ".." after a
// link, which the text alone would read wrongly, gives the folder's real path.
TEST(Batch, PrintedFoldersHaveNoDotSteps)
{
    // Each step is worked out on the text alone. In "a/./b/../../.." the first ".." removes b and
    // the second removes a, so the third has nothing left to remove and stays, giving "..". At the
    // root there is nothing above, so "/.." is "/". A separator at the end is kept where a name
    // stands before it.
    const std::pair<std::string, std::string> paths[] = {
        {"/a/b/../c/./x/", "/a/c/x/"},
        {"/a/b/../c/./x", "/a/c/x"},
        {"//a//b/", "/a/b/"},
        {"/..", "/"},
        {"/../../a/", "/a/"},
        {"/a/b/../..", "/"},
        {"./a/", "a/"},
        {"a/./b/../../..", ".."},
        {"../../x/..", "../.."},
        {"a/..", "."},
        {"", "."},
        {"/", "/"},
#ifdef _WIN32
        {"C:\\tiles\\..\\x\\.\\grass\\", "C:\\x\\grass\\"},
        {"C:/tiles/../grass", "C:\\grass"},
        {"C:\\..\\grass", "C:\\grass"},
        {"\\\\server\\share\\..\\grass\\", "\\\\server\\share\\grass\\"},
#else
        {"a\\..\\b", "a\\..\\b"},  // a backslash is part of a name
#endif
    };
    // Written with "/", shown with the platform's separator.
    for (const auto& [path, normal] : paths) {
        // The table is written with "/", so the expected text is changed to the platform's
        // separator before comparing. On POSIX this changes nothing, and a backslash in a name
        // stays as it is.
        std::string shown = normal;
        std::replace(shown.begin(), shown.end(), '/', kPathSeparator);
        EXPECT_EQ(lexicallyNormalPath(path), shown) << path;
    }

    fixtures::TempDir dir;
    fs::create_directories("jobs");
    fs::create_directories("elsewhere");
    fs::current_path("jobs");
    fixtures::writeTileJob(tileJob(6, 6, 0, 0));
    // The output name goes up from the TOML job's own folder, jobs, so the tiles land in out/
    // beside it, although the command is run from elsewhere/. The job's path and the output name
    // both contain dot steps, and neither may show in the printed line.
    fixtures::writeFile("grass.quilt.toml", "shape = \"square\"\noutput = \"../out/./grass\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\n"
                                            "tile = \"b.bmp\"\nmasks = { west = \"mask0.bmp\", south_west = \"mask1.bmp\" }\n");
    fs::current_path("../elsewhere");
    const ProgramRun toml = batch({"./../jobs/./grass.quilt.toml"});
    EXPECT_EQ(toml.status, 0) << toml.err;
    EXPECT_EQ(toml.out, shownFolders(dir.path, {"out/grass"}));
    fs::current_path(dir.path);

    // A classic job's output name is taken from the current folder.
    fixtures::writeTileJob(tileJob(6, 6, 0, 0));
    JobSpec job = *readJobFile("job.txt");
    // From the top folder this also leads to out/grass, which the TOML job has already taken, so
    // the two runs of the same job get out/grass-02 and out/grass-03.
    job.outputName = "jobs/./../out/grass";
    fixtures::useJob(job);
    const ProgramRun classic = batch({"job.txt", "./job.txt"});
    EXPECT_EQ(classic.status, 0) << classic.err;
    EXPECT_EQ(classic.out, shownFolders(dir.path, {"out/grass-02", "out/grass-03"}));

    fs::create_directories("real/deep");
    std::error_code linked;
    // With an error code passed in, a refusal to make the link does not throw; some systems allow
    // links only to certain users. What was checked before this line still counts, and the rest is
    // skipped.
    fs::create_directory_symlink(dir.path + "/real/deep", "link", linked);
    if (linked) GTEST_SKIP() << "no folder links here: " << linked.message();
    // Only the "." is removed. The printed path keeps the name link, while the files are in
    // real/deep/grass, where the link leads.
    job.outputName = "link/./grass";
    fixtures::useJob(job);
    const ProgramRun throughLink = batch({"job.txt"});
    EXPECT_EQ(throughLink.out, shownFolders(dir.path, {"link/grass"}));
    EXPECT_TRUE(fs::is_directory("real/deep/grass"));
    // The system follows the link first, so "link/.." is the folder above real/deep, which is
    // real. Dropping "link/.." from the text would print grass, a folder that does not exist, as
    // the last check confirms.
    job.outputName = "link/../grass";  // real/grass, where the text would say grass
    fixtures::useJob(job);
    const ProgramRun pastLink = batch({"job.txt"});
    EXPECT_EQ(pastLink.out, shownFolders(dir.path, {"real/grass"}));
    EXPECT_TRUE(fs::is_directory("real/grass"));
    EXPECT_FALSE(fs::exists("grass"));
}

}  // namespace
