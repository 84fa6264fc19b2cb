// Tiles that fit: in a TOML job every terrain's tile has tile A's size, or the job is refused
// naming the tile (the file of a list of them), its line and both sizes, by every command that
// loads it; a tile's pixels of
// half transparency are named in a warning with their count and read as before.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "app/driver.h"
#include "platform/file_io.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;
using fixtures::withoutSeamWarnings;

ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

// The desktop program on the job, for a few frames on the scripted backend.
void runDesktop(const std::string& job)
{
    scripted::reset();
    scripted::queueFrames(std::vector<scripted::FrameInput>(2));
    EXPECT_EQ(runProgram(job), 0) << job;
}

// Masks of both keys, without symmetry.
Picture mask(int W, int H, int layer)
{
    return makePicture(W, H, [=](int x, int y) { return (x * (layer + 2) + 3 * y) % 5 < 2 ? greenKey : redKey; });
}

// A TOML job of square tiles, terrain n's tile given by tiles[n] on the line after its
// [[terrain]] (terrain 1's on line 4, terrain 2's on line 6), terrain 2's masks on the line
// after that, and upperMasks[n] as terrain n's masks after its tile.
std::string squareJob(const std::vector<std::string>& tiles, const std::map<std::size_t, std::string>& upperMasks = {})
{
    std::string text = "shape = \"square\"\noutput = \"out\"\n";
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        text += "[[terrain]]\ntile = \"" + tiles[n] + "\"\n";
        if (n == 1) text += "masks = { west = \"w.bmp\", south_west = \"sw.bmp\" }\n";
        if (upperMasks.contains(n)) text += "masks = " + upperMasks.at(n) + "\n";
    }
    return text;
}

// Tiles of 7 x 7 (a.bmp, b.bmp, c.bmp) and of other sizes (narrow.bmp, large.bmp, tall.bmp,
// square.bmp), strips of 3 and 6 tiles of 7 x 7 side by side (strip3.bmp, strip6.bmp), and the
// masks of squareJob.
void writeSizedTiles()
{
    fixtures::writeBmp("a.bmp", synth_pictures::tileA(7, 7));
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(7, 7));
    fixtures::writeBmp("c.bmp", makePicture(7, 7, [](int x, int y) { return rgb(90 + x, 240, 30 + y); }));
    fixtures::writeBmp("narrow.bmp", synth_pictures::tileB(5, 7));
    fixtures::writeBmp("large.bmp", synth_pictures::tileB(8, 9));
    fixtures::writeBmp("tall.bmp", synth_pictures::tileB(7, 9));
    fixtures::writeBmp("square.bmp", synth_pictures::tileA(9, 9));
    fixtures::writeBmp("strip3.bmp", makePicture(21, 7, [](int x, int y) { return rgb(40 + 9 * (x / 7), 80 + x % 7, 200 - y); }));
    fixtures::writeBmp("strip6.bmp", makePicture(42, 7, [](int x, int y) { return rgb(40 + 9 * (x / 7), 80 + x % 7, 200 - y); }));
    fixtures::writeBmp("w.bmp", mask(7, 7, 0));
    fixtures::writeBmp("sw.bmp", mask(9, 8, 1));  // larger masks are taken as before
}

// Tile B, or any later terrain's tile, smaller or larger than tile A one way or both, stops the
// job; the batch command with and without the preview (which load it differently), --check,
// --write-masks and the desktop program all say why in one line, and nothing is written. A
// still tile a whole number of tiles wide is likely a strip whose terrain does not say so, and
// the line says how; a strip's size is its file's, with its frames'.
TEST(TileSizes, ATomlJobRefusesATerrainsTileOfAnotherSize)
{
    const struct {
        const char* name;
        std::string job;
        std::string message;
    } cases[] = {
        {"tile B narrower", squareJob({"a.bmp", "narrow.bmp"}),
         "job.quilt.toml:6: terrain 2 tile: 'narrow.bmp' is 5 x 7, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"tile B larger", squareJob({"a.bmp", "large.bmp"}),
         "job.quilt.toml:6: terrain 2 tile: 'large.bmp' is 8 x 9, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"terrain 3 taller, with the masks below", squareJob({"a.bmp", "b.bmp", "tall.bmp"}),
         "job.quilt.toml:9: terrain 3 tile: 'tall.bmp' is 7 x 9, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"terrain 3 narrower, under a terrain with masks of its own",
         squareJob({"a.bmp", "b.bmp", "narrow.bmp", "c.bmp"}, {{3, "{ generate = \"wavy\" }"}}),
         "job.quilt.toml:9: terrain 3 tile: 'narrow.bmp' is 5 x 7, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"the top terrain larger", squareJob({"a.bmp", "b.bmp", "c.bmp", "large.bmp"}),
         "job.quilt.toml:11: terrain 4 tile: 'large.bmp' is 8 x 9, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"tile B a strip of 3 without frames", squareJob({"a.bmp", "strip3.bmp"}),
         "job.quilt.toml:6: terrain 2 tile: 'strip3.bmp' is 21 x 7, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size "
         "(for a strip of 3 frames side by side, say frames = 3 in its [[terrain]])"},
        {"tile A a strip of 3 without frames", squareJob({"strip3.bmp", "b.bmp"}),
         "job.quilt.toml:4: terrain 1 tile: 'strip3.bmp' is 21 x 7: a square job needs square tiles (shape = \"isometric\" takes any "
         "size; for a strip of 3 frames side by side, say frames = 3 in its [[terrain]])"},
        {"terrain 3 a strip of 6 that says 3 frames",
         "shape = \"square\"\noutput = \"out\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\n"
         "masks = { west = \"w.bmp\", south_west = \"sw.bmp\" }\n[[terrain]]\ntile = \"strip6.bmp\"\nframes = 3\n",
         "job.quilt.toml:9: terrain 3 tile: 'strip6.bmp' is 42 x 7 (3 frames of 14 x 7), tile A 'a.bmp' is 7 x 7: every terrain's tile "
         "needs tile A's size"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        writeSizedTiles();
        fixtures::writeFile("job.quilt.toml", c.job);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"job.quilt.toml"}, {"--check", "job.quilt.toml"}, {"--preview", "p.png", "job.quilt.toml"},
              {"--write-masks", "masks", "job.quilt.toml"}}) {
            // --write-masks refuses a job that moves before it loads a tile.
            if (arguments.front() == "--write-masks" && c.job.find("frames") != std::string::npos) continue;
            const std::string at = std::string(c.name) + ", " + arguments.front();
            const ProgramRun run = batch(arguments);
            EXPECT_EQ(run.status, 1) << at;
            EXPECT_EQ(run.err, "quiltforge-batch: " + c.message + "\n") << at;
            EXPECT_EQ(run.out, "") << at;
        }
        EXPECT_FALSE(fs::exists("out") || fs::exists("p.png") || fs::exists("masks")) << c.name;
        runDesktop("job.quilt.toml");
        ASSERT_EQ(scripted::messages().size(), 1u) << c.name;
        EXPECT_EQ(scripted::messages()[0].text, c.message) << c.name;
    }
}

// A file of a terrain's list of tiles (variants) of another size than tile A is named by its
// item, whichever terrain's list it is in: the bottom terrain's own second file too, which is
// tile A of its variant's level and not the tile B beside it of the right size.
TEST(TileSizes, ATileListsFileOfAnotherSizeIsNamedByItsItem)
{
    const struct {
        const char* name;
        std::vector<std::string> tiles;  // each terrain's `tile` value
        std::string message;
    } cases[] = {
        {"the bottom terrain's second file larger", {"[\"a.bmp\", \"square.bmp\"]", "\"b.bmp\""},
         "job.quilt.toml:4: terrain 1 tile[2]: 'square.bmp' is 9 x 9, not 7 x 7 as terrain 1's tile: every terrain's tile takes one size"},
        {"the bottom terrain's and tile B's second files alike larger", {"[\"a.bmp\", \"square.bmp\"]", "[\"b.bmp\", \"square.bmp\"]"},
         "job.quilt.toml:4: terrain 1 tile[2]: 'square.bmp' is 9 x 9, not 7 x 7 as terrain 1's tile: every terrain's tile takes one size"},
        {"the bottom terrain's second file narrower", {"[\"a.bmp\", \"narrow.bmp\"]", "\"b.bmp\""},
         "job.quilt.toml:4: terrain 1 tile[2]: 'narrow.bmp' is 5 x 7, not 7 x 7 as terrain 1's tile: every terrain's tile takes one size"},
        {"tile B's second file larger", {"\"a.bmp\"", "[\"b.bmp\", \"large.bmp\"]"},
         "job.quilt.toml:6: terrain 2 tile[2]: 'large.bmp' is 8 x 9, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
        {"terrain 3's third file narrower", {"\"a.bmp\"", "\"b.bmp\"", "[\"c.bmp\", \"c.bmp\", \"narrow.bmp\"]"},
         "job.quilt.toml:9: terrain 3 tile[3]: 'narrow.bmp' is 5 x 7, tile A 'a.bmp' is 7 x 7: every terrain's tile needs tile A's size"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        writeSizedTiles();
        std::string job = "shape = \"square\"\noutput = \"out\"\n";
        for (std::size_t n = 0; n < c.tiles.size(); ++n) {
            job += "[[terrain]]\ntile = " + c.tiles[n] + "\n";
            if (n == 1) job += "masks = { west = \"w.bmp\", south_west = \"sw.bmp\" }\n";
        }
        fixtures::writeFile("job.quilt.toml", job);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"job.quilt.toml"}, {"--check", "job.quilt.toml"}, {"--preview", "p.png", "job.quilt.toml"},
              {"--tiled", "--cells", "job.quilt.toml"}}) {
            const std::string at = std::string(c.name) + ", " + arguments.front();
            const ProgramRun run = batch(arguments);
            EXPECT_EQ(run.status, 1) << at;
            EXPECT_EQ(run.err, "quiltforge-batch: " + c.message + "\n") << at;
            EXPECT_EQ(run.out, "") << at;
        }
        EXPECT_FALSE(fs::exists("out") || fs::exists("p.png")) << c.name;
        runDesktop("job.quilt.toml");
        ASSERT_EQ(scripted::messages().size(), 1u) << c.name;
        EXPECT_EQ(scripted::messages()[0].text, c.message) << c.name;
    }
}

// An RGBA PNG of the picture with alpha alphaAt(i) for pixel i.
void writePng(const std::string& path, const Picture& p, auto alphaAt)
{
    png_builder::Image image{static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), png_builder::kRgba, 8};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const Colour c = p.pixels[i];
        image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                                   static_cast<std::uint16_t>(c >> 16 & 0xFF), alphaAt(i)});
    }
    ASSERT_TRUE(writeFileBytes(path, png_builder::encode(image))) << path;
}

// Three tiles of 8 x 8 (on which straight generated masks join) with some pixels of alpha
// between 0 and 255: a.png 32 (alpha 100 and 200 in turn with 0 and 255), b.png one of 128,
// c.png three of 1, 127 and 254. With `whole`, the same tiles with every alpha made 255 or 0 as
// the loader reads it (from 128 up, there).
void writeHalfTransparentTiles(bool whole)
{
    const auto read = [whole](std::uint16_t alpha) { return !whole ? alpha : alpha >= 128 ? std::uint16_t{255} : std::uint16_t{0}; };
    writePng("a.png", synth_pictures::tileA(8, 8), [&](std::size_t i) { return read(std::array<std::uint16_t, 4>{255, 0, 100, 200}[i % 4]); });
    writePng("b.png", synth_pictures::tileB(8, 8), [&](std::size_t i) { return read(i == 17 ? 128 : 255); });
    writePng("c.png", makePicture(8, 8, [](int x, int y) { return rgb(90 + x, 240, 30 + y); }),
             [&](std::size_t i) { return read(i == 3 ? 1 : i == 20 ? 127 : i == 40 ? 254 : i == 41 ? 0 : 255); });
}

// Each tile with pixels of half transparency is named once with their count, by the batch
// command with and without the preview, by --check and after the desktop program's title; the
// files made are those of the same tiles with every alpha made whole as it is read.
TEST(TileSizes, HalfTransparentPixelsOfATileAreNamedAndReadAsBefore)
{
    const struct {
        const char* name;
        const char* job;
        std::vector<std::string> warnings;
    } cases[] = {
        {"three terrains", "shape = \"square\"\noutput = \"out\"\n[[terrain]]\ntile = \"a.png\"\n[[terrain]]\ntile = \"b.png\"\n"
                           "masks = { generate = \"straight\" }\n[[terrain]]\ntile = \"c.png\"\n",
         {"job.quilt.toml:4: terrain 1 tile: 'a.png' has 32 half-transparent pixels: from alpha 128 up a pixel is taken whole, below it as nothing",
          "job.quilt.toml:6: terrain 2 tile: 'b.png' has 1 half-transparent pixel: from alpha 128 up a pixel is taken whole, below it as nothing",
          "job.quilt.toml:9: terrain 3 tile: 'c.png' has 3 half-transparent pixels: from alpha 128 up a pixel is taken whole, below it as nothing"}},
        {"a classic job", "_33vt+\n\n\n\na.png\n\n\nb.png\n\n\nw.bmp\n\n\nsw.bmp\n\n\nnone.bmp\n\n\nout\n\n\n0\n\n\n0\n",
         {"tile A 'a.png' has 32 half-transparent pixels: from alpha 128 up a pixel is taken whole, below it as nothing",
          "tile B 'b.png' has 1 half-transparent pixel: from alpha 128 up a pixel is taken whole, below it as nothing"}},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        fixtures::writeBmp("w.bmp", mask(8, 8, 0));
        fixtures::writeBmp("sw.bmp", mask(8, 8, 1));
        const std::string job = c.job[0] == '_' ? "job.txt" : "job.quilt.toml";
        fixtures::writeFile(job, c.job);
        std::string err;
        for (const std::string& warning : c.warnings) err += "quiltforge-batch: warning: " + warning + "\n";

        writeHalfTransparentTiles(true);
        const ProgramRun whole = batch({"--format", "png", job});
        ASSERT_EQ(whole.status, 0) << c.name << ": " << whole.err;
        EXPECT_EQ(withoutSeamWarnings(whole.err), "") << c.name;
        fs::rename("out", "whole");

        writeHalfTransparentTiles(false);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--format", "png", job}, {"--format", "png", "--preview", "p.png", job}}) {
            const ProgramRun run = batch(arguments);
            ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
            EXPECT_EQ(withoutSeamWarnings(run.err), err) << c.name << ", " << arguments[2];
            EXPECT_EQ(fixtures::folderFiles("out"), fixtures::folderFiles("whole")) << c.name << ", " << arguments[2];
            fs::remove_all("out");
        }
        EXPECT_EQ(withoutSeamWarnings(batch({"--check", job}).err), err) << c.name;
        runDesktop(job);
        ASSERT_FALSE(scripted::titlesSet().empty()) << c.name;
        for (const std::string& warning : c.warnings)
            EXPECT_NE(scripted::titlesSet().front().find("  warning: " + warning), std::string::npos) << c.name << ": " << warning;
        EXPECT_TRUE(scripted::messages().empty()) << c.name;
    }
}

}  // namespace
