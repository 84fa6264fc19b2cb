// The batch command on jobs of many terrains: the atlas alone, the cells' files, the seam check
// of every terrain's masks and --write-masks of every terrain; --cells on a two-terrain job.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "app/job_file.h"
#include "export/atlas.h"
#include "image/sprites.h"
#include "synth/colour_keys.h"
#include "synth/terrain_levels.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The bundled square job's grass and sand with its masks, and a third terrain over them with
// `masks` (a TOML value), written as job3.quilt.toml; its output is "out".
void writeThreeTerrainJob(const std::string& masks)
{
    const std::string square = std::string(QF_EXAMPLES_DIR) + "/square/";
    fixtures::writeBmp("water.bmp", fixtures::makePicture(32, 32, [](int x, int y) { return rgb(20 + x, 40 + y, 230); }));
    fixtures::writeFile("job3.quilt.toml", "shape = \"square\"\noutput = \"out\"\n\n[[terrain]]\ntile = \"" + square +
                                               "grass.bmp\"\n\n[[terrain]]\ntile = \"" + square + "sand.bmp\"\nmasks = { west = \"" +
                                               square + "mask-west.bmp\", south_west = \"" + square +
                                               "mask-southwest.bmp\" }\n\n[[terrain]]\ntile = \"water.bmp\"\nmasks = " + masks + "\n");
}

// The W x H cell at (column, row) of a decoded atlas.
std::vector<std::uint32_t> cellOf(const Sprite& atlas, int column, int row, int W, int H)
{
    std::vector<std::uint32_t> cell;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) cell.push_back(atlas.row(row * H + y)[column * W + x]);
    return cell;
}

std::vector<std::uint32_t> whole(const Sprite& sprite)
{
    return {sprite.pixels.begin(), sprite.pixels.end()};
}

TEST(TerrainBatch, ThreeTerrainsWriteTheAtlasAndOnAskingEveryCell)
{
    fixtures::TempDir dir;
    writeThreeTerrainJob("{ generate = \"wavy\", seed = 4 }");
    const ProgramRun run = batch({"job3.quilt.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fixtures::shownFolder(dir.path, "out") + "\n");
    EXPECT_EQ(filesIn("out"), std::set<std::string>{"atlas.bmp"});

    // The file is the layered atlas, its nine cells a row.
    const Result<JobSpec> job = readJob("job3.quilt.toml");
    ASSERT_TRUE(job) << job.error;
    const Result<LoadedLevels> levels = loadLevels(*job, false);
    ASSERT_TRUE(levels) << levels.error;
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(288) * 288);
    terrainAtlasRows(levels->levels, 0, 288, expected.data());
    const Result<Sprite> atlas = LoadSpriteImage("out/atlas.bmp");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->width, 288);
    ASSERT_EQ(atlas->height, 288);
    EXPECT_EQ(whole(*atlas), expected);

    const ProgramRun cells = batch({"--cells", "--format", "png", "job3.quilt.toml"});
    ASSERT_EQ(cells.status, 0) << cells.err;
    const std::set<std::string> written = filesIn("out-02");
    EXPECT_EQ(written.size(), 82u);
    EXPECT_TRUE(written.contains("atlas.png"));
    const Result<Sprite> pngAtlas = LoadSpriteImage("out-02/atlas.png");
    ASSERT_TRUE(pngAtlas);
    struct Case {
        const char* name;
        int cell;
    };
    for (const Case& c : {Case{"cell-0000.png", 0}, Case{"cell-0120.png", 15}, Case{"cell-2101.png", 64}, Case{"cell-2222.png", 80}}) {
        const Result<Sprite> cell = LoadSpriteImage(std::string("out-02/") + c.name);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(whole(*cell), cellOf(*pngAtlas, c.cell % 9, c.cell / 9, 32, 32)) << c.name;
    }
}

// The seam check reads every terrain's own masks and names the terrain whose tiles do not join.
TEST(TerrainBatch, CheckNamesTheTerrainWhoseMasksDoNotJoin)
{
    fixtures::TempDir dir;
    fixtures::writeBmp("striped.bmp", fixtures::makePicture(32, 32, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; }));
    writeThreeTerrainJob("{ west = \"striped.bmp\", south_west = \"striped.bmp\" }");
    const ProgramRun striped = batch({"--check", "job3.quilt.toml"});
    EXPECT_EQ(striped.status, 1);
    EXPECT_EQ(striped.out.rfind("terrain 3 masks: tiles do not join: ", 0), 0u) << striped.out;
    EXPECT_EQ(striped.out.find("terrain 2"), std::string::npos) << striped.out;
    // It names the set's cells by their corners' terrains, as --cells names their files (terrain 3
    // over terrain 2 is 2 over 1 counted from 0), not the two-terrain tiles the set never writes.
    EXPECT_TRUE(std::regex_search(striped.out, std::regex(R"(\(cells [12]{4} and [12]{4}\)\n$)"))) << striped.out;

    writeThreeTerrainJob("{ generate = \"straight\" }");
    const ProgramRun straight = batch({"--check", "job3.quilt.toml"});
    EXPECT_EQ(straight.status, 0) << straight.out;
    EXPECT_EQ(straight.out, "joins\n");
    EXPECT_FALSE(fs::exists("out"));
}

// --write-masks writes each terrain's own masks and a job that makes the same set.
TEST(TerrainBatch, WriteMasksWritesEveryTerrainsMasks)
{
    fixtures::TempDir dir;
    writeThreeTerrainJob("{ generate = \"ragged\", seed = 11 }");
    const ProgramRun run = batch({"--write-masks", "painted", "job3.quilt.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn("painted"), (std::set<std::string>{"job3.quilt.toml", "mask-west.png", "mask-southwest.png",
                                                          "terrain-3-mask-west.png", "terrain-3-mask-southwest.png"}));
    ASSERT_EQ(batch({"job3.quilt.toml"}).status, 0);
    ASSERT_EQ(batch({"painted/job3.quilt.toml"}).status, 0);
    EXPECT_EQ(fixtures::readFile("painted/out/atlas.bmp"), fixtures::readFile("out/atlas.bmp"));
}

// With two terrains --cells adds the sixteen cells to the twelve tiles, each the atlas's cell.
TEST(TerrainBatch, CellsOfTwoTerrainsAreTheSixteenAtlasCells)
{
    fixtures::TempDir dir;
    const std::string job = std::string(QF_EXAMPLES_DIR) + "/square-grass-sand.quilt.toml";
    fs::copy(std::string(QF_EXAMPLES_DIR) + "/square", "square");
    fs::copy(job, "job.quilt.toml");
    const ProgramRun run = batch({"--cells", "--tiled", "job.quilt.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> written = filesIn("grass");
    EXPECT_EQ(written.size(), 12u + 16u + 3u);
    const Result<Sprite> atlas = LoadSpriteImage("grass/atlas.bmp");
    ASSERT_TRUE(atlas);
    for (int cell = 0; cell < 16; ++cell) {
        const std::string name = cellFileName(2, cell, ImageFormat::bmp);
        ASSERT_TRUE(written.contains(name)) << name;
        const Result<Sprite> picture = LoadSpriteImage("grass/" + name);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(whole(*picture), cellOf(*atlas, cell % 4, cell / 4, 32, 32)) << name;
    }
    // The tiles are the ones written without --cells.
    ASSERT_EQ(batch({"job.quilt.toml"}).status, 0);
    for (const char* tile : {"00.bmp", "05.bmp", "11.bmp"})
        EXPECT_EQ(fixtures::readFile(std::string("grass/") + tile), fixtures::readFile(std::string("grass-02/") + tile)) << tile;
}

}  // namespace

namespace {

TEST(TerrainBatch, AnUpperTerrainsImageThatCannotBeLoadedIsNamedByItsKey)
{
    fixtures::TempDir dir;
    writeThreeTerrainJob("{ west = \"nowhere.png\", south_west = \"water.bmp\" }");
    const ProgramRun run = batch({"job3.quilt.toml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quiltforge-batch: job3.quilt.toml:13: terrain 3 masks.west: no such file 'nowhere.png'\n");
    EXPECT_FALSE(fs::exists("out"));
}

}  // namespace

namespace {

// The atlas limit is checked as soon as tile A's size is known: terrain 3's missing tile is
// never looked for.
TEST(TerrainBatch, TooBigAnAtlasIsRefusedBeforeTheUpperTerrainsLoad)
{
    fixtures::TempDir dir;
    fixtures::writeBmp("wide.bmp", fixtures::makePicture(1821, 8, [](int x, int) { return rgb(10, x % 200 + 20, 10); }));
    fixtures::writeFile("wide.quilt.toml", "shape = \"isometric\"\n[[terrain]]\ntile = \"wide.bmp\"\n[[terrain]]\ntile = \"wide.bmp\"\n"
                                           "masks = { generate = \"straight\" }\n[[terrain]]\ntile = \"missing.bmp\"\n");
    const ProgramRun run = batch({"wide.quilt.toml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("a set of 3 terrains with tiles of 1821 x 8 makes an atlas of 16389 x 72 pixels, and an atlas is "
                           "at most 16384 x 16384."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("missing.bmp"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(TerrainBatch, TooBigAnAtlasOfVariantsIsRefusedBeforeTheOtherVariantsLoad)
{
    fixtures::TempDir dir;
    fixtures::writeBmp("tall.bmp", fixtures::makePicture(514, 257, [](int x, int y) { return rgb(10, (x + y) % 200 + 20, 10); }));
    // Sixteen variants stack 16 blocks of 4 rows: 64 rows of 257 pixels. The second file of the
    // list is read only by variant 1, which never loads.
    fixtures::writeFile("tall.quilt.toml", "shape = \"isometric\"\noutput = \"out\"\nvariants = 16\n[[terrain]]\n"
                                           "tile = [\"tall.bmp\", \"missing.bmp\"]\n[[terrain]]\ntile = \"tall.bmp\"\n"
                                           "masks = { generate = \"straight\" }\n");
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--tiled"}, {"--tiled", "--preview", "p.png"}}) {
        std::vector<std::string> arguments = options;
        arguments.push_back("tall.quilt.toml");
        const ProgramRun run = batch(arguments);
        EXPECT_EQ(run.status, 1) << options.size();
        EXPECT_NE(run.err.find("a set of 2 terrains in 16 variants with tiles of 514 x 257 makes an atlas of 2056 x 16448 pixels, "
                               "and an atlas is at most 16384 x 16384."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("missing.bmp"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists("out"));
    }
    // Without the map editors' files the twelve tiles are written, and the atlas is not.
    const ProgramRun tiles = batch({"tall.quilt.toml"});
    EXPECT_NE(tiles.err.find("missing.bmp"), std::string::npos) << tiles.err;
}

}  // namespace
