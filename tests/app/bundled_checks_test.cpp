// The seam and shape checks on job files: the bundled jobs join and keep their shape, faults
// painted into their masks are named, and a TOML set of many terrains names its cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/job_file.h"
#include "synth/colour_keys.h"
#include "synth/footprint.h"
#include "synth/generated_masks.h"
#include "synth/seam_check.h"
#include "synth/shape_check.h"
#include "synth/sources.h"
#include "synth/terrain_levels.h"
#include "tests/support/fixtures.h"
#include "tests/synth/synth_pictures.h"

namespace {

Sources bundledSources(const std::string& name, JobSpec& job)
{
    const Result<JobSpec> read = readJob(std::string(QF_EXAMPLES_DIR) + "/" + name);
    EXPECT_TRUE(read) << read.error;
    job = *read;
    Result<Sources> sources = loadSources(job);
    EXPECT_TRUE(sources) << sources.error;
    return std::move(*sources);
}

// Repaints mask `layer` where `where` holds: tile B (green) or tile A (red).
void paint(Sources& s, int layer, Colour key, const std::function<bool(int x, int y)>& where)
{
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x)
            if (s.maskStack.at(layer, x, y) != 0 && where(x, y)) s.maskStack.at(layer, x, y) = key;
}

// The masks straight, and tiles A and B cut to them, for diamonds that fill the whole tile (the
// job's row shift off).
void wholeHeight(Sources& s)
{
    for (int layer = 0; layer < 3; ++layer) {
        const std::vector<Colour> mask = generatedMaskColours({}, layer, ownFootprint(s.W, s.H, true, DiamondRows::whole), true);
        std::copy(mask.begin(), mask.end(), s.maskStack.layers[static_cast<std::size_t>(layer)].cells.begin());
        for (std::size_t i = 0; i < mask.size(); ++i) s.thereA[i] = s.thereB[i] = mask[i] != 0;
    }
}

TEST(SeamCheck, BundledJobsJoinAndFaultsAreNamed)
{
    const struct {
        const char* job;
        const char* fault;
        std::function<void(Sources&)> change;
        std::string warning;  // empty: joins
    } cases[] = {
        {"square-grass-sand.quilt.toml", "as bundled", [](Sources&) {}, ""},
        {"isometric-grass-sand.quilt.toml", "as bundled", [](Sources&) {}, ""},
        {"isometric-png-grass-sand.quilt.toml", "as bundled", [](Sources&) {}, ""},
        {"square-grass-sand.quilt.toml", "mask 0 moved 4 pixels east at the south edge",
         [](Sources& s) { paint(s, 0, greenKey, [&](int x, int y) { return y >= s.H - 3 && x < s.W / 2 + 4; }); },
         "tiles do not join: masks.west meets the south edge 4 pixels east of where masks.west does (tiles 00 and 00)"},
        {"square-grass-sand.quilt.toml", "mask 1 crossing the west edge 3 pixels high",
         [](Sources& s) { paint(s, 1, greenKey, [&](int x, int y) { return x < s.W / 2 && y >= s.H / 2 - 3; }); },
         // Tile 08 is mask 1 with the tiles exchanged: its crossing moves the other way.
         "tiles do not join: masks.south_west meets the east edge 6 pixels south of where masks.south_west does (tiles 05 and 08)"},
        {"isometric-grass-sand.quilt.toml", "mask 1 saved as mask 0",
         [](Sources& s) { s.maskStack.layers[0] = s.maskStack.layers[1]; },
         "tiles do not join: masks.west is tile B, then tile A, along the south edge where masks.west is tile A, then tile B, along it "
         "(tiles 02 and 01)"},
        // Diamonds of the whole height: the middle pixel of each side is the one no masks can
        // make agree; a border moved further is a seam.
        {"isometric-grass-sand.quilt.toml", "the whole height, straight masks", wholeHeight, ""},
        {"isometric-grass-sand.quilt.toml", "the whole height, mask 0 moved at the lower left side",
         [](Sources& s) {
             wholeHeight(s);
             paint(s, 0, greenKey, [&](int x, int y) { return y >= s.H / 2 + 4 && x < s.W / 2 - 4; });
         },
         "tiles do not join: masks.west meets the south edge 12 pixels east of where masks.west does (tiles 00 and 00)"},
        {"isometric-grass-sand.quilt.toml", "mask 2 without the top point",
         [](Sources& s) { paint(s, 2, redKey, [](int, int) { return true; }); }, "tiles do not join: masks.north_west is tile A all along the east edge where masks.north_west is tile B all along it (tiles 07 and 10)"},
    };
    for (const auto& c : cases) {
        const std::string shown = std::string(c.job) + ", " + c.fault;
        JobSpec job;
        Sources s = bundledSources(c.job, job);
        // The faults are painted into the masks as loaded: the tiles composed from them as they
        // are, turned into place with the textures.
        job.textures = Textures::turned;
        c.change(s);
        if (std::string(c.fault).starts_with("the whole height")) job.rowShift = 0;
        int beyond = 0;  // the most mismatches of a seam beyond those it must have
        for (const Seam& seam : checkSeams(job, s)) beyond = std::max(beyond, seam.mismatches - seam.unavoidable);
        EXPECT_EQ(beyond == 0, c.warning.empty()) << shown << ": " << beyond;
        EXPECT_EQ(seamWarning(job, s), c.warning) << shown;
    }
}

// The bundled jobs' cells cover their tiles' shape exactly, the set of four terrains, the job of
// variants and the one that moves too.
TEST(ShapeCheck, TheBundledJobsKeepTheirShape)
{
    for (const char* name : {"square-grass-sand.quilt.toml", "isometric-grass-sand.quilt.toml", "isometric-png-grass-sand.quilt.toml",
                             "isometric-grass-sand.txt", "square-water-sand-grass-rock.quilt.toml",
                             "square-variants.quilt.toml", "square-water-shore.quilt.toml"}) {
        const Result<JobSpec> job = readJob(std::string(QF_EXAMPLES_DIR) + "/" + name, ClassicPaths::fromJobFolder);
        ASSERT_TRUE(job) << name << ": " << job.error;
        Result<LoadedLevels> loaded = loadLevels(*job, true);
        ASSERT_TRUE(loaded) << name << ": " << loaded.error;
        const Sources& bottom = *loaded->sources.front();
        EXPECT_TRUE(cellShapes(loaded->levels, footprintOf(bottom.thereA, bottom.W, bottom.H)).empty()) << name;
    }
}

// A set of many terrains names its cells by their corners. The top terrain's tile has a hole
// near each corner (the same under every quarter turn): a cell leaves one empty for each of its
// corners that is that terrain, in 65 of the 81 cells, four in the one all of it.
TEST(ShapeCheck, ASetOfManyTerrainsNamesItsCells)
{
    fixtures::TempDir dir;
    fixtures::writeBmp("t0.bmp", synth_pictures::tileA(32, 32));
    fixtures::writeBmp("t1.bmp", synth_pictures::tileB(32, 32));
    Picture top = synth_pictures::tileA(32, 32);
    for (const auto& [x, y] : {std::pair{1, 1}, {30, 1}, {30, 30}, {1, 30}}) top.pixels[static_cast<std::size_t>(y * 32 + x)] = 0;
    fixtures::writeBmp("t2.bmp", top);
    fixtures::writeFile("set.quilt.toml", "shape = \"square\"\n[[terrain]]\ntile = \"t0.bmp\"\n"
                                          "[[terrain]]\ntile = \"t1.bmp\"\nmasks = { generate = \"straight\" }\n"
                                          "[[terrain]]\ntile = \"t2.bmp\"\nmasks = { generate = \"straight\" }\n");
    const Result<JobSpec> job = readJob("set.quilt.toml");
    ASSERT_TRUE(job) << job.error;
    const Result<LoadedLevels> loaded = loadLevels(*job, false);
    ASSERT_TRUE(loaded) << loaded.error;
    std::vector<const Sources*> levels;
    for (const auto& level : loaded->sources) levels.push_back(level.get());
    EXPECT_EQ(shapeWarning(*job, levels), "cell 2222 leaves 4 pixels of the tile's shape empty, the first at (1, 1), as do 64 other cells");
    EXPECT_EQ(shapeWarning(*job, levels, 4), shapeWarning(*job, levels));
}

}  // namespace
