// The seam check: the bundled jobs join; masks moved off the crossing, or missing a corner, are
// named with the tiles where they meet.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/job_file.h"
#include "image/pixel_format.h"
#include "synth/colour_keys.h"
#include "synth/corner_cells.h"
#include "synth/generated_masks.h"
#include "synth/seam_check.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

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

// The masks straight, for diamonds that fill the whole tile (the job's row shift off).
void wholeHeight(Sources& s)
{
    for (int layer = 0; layer < 3; ++layer) {
        const std::vector<Colour> mask = generatedMaskColours({}, layer, s.W, s.H, true, DiamondRows::whole);
        std::copy(mask.begin(), mask.end(), s.maskStack.layers[static_cast<std::size_t>(layer)].cells.begin());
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
         "tiles do not join: mask 0 meets the south edge 4 pixels east of where mask 0 does (tiles 00 and 00)"},
        {"square-grass-sand.quilt.toml", "mask 1 crossing the west edge 3 pixels high",
         [](Sources& s) { paint(s, 1, greenKey, [&](int x, int y) { return x < s.W / 2 && y >= s.H / 2 - 3; }); },
         // Tile 08 is mask 1 with the tiles exchanged: its crossing moves the other way.
         "tiles do not join: mask 1 meets the east edge 6 pixels south of where mask 1 does (tiles 05 and 08)"},
        {"isometric-grass-sand.quilt.toml", "mask 1 saved as mask 0",
         [](Sources& s) { s.maskStack.layers[0] = s.maskStack.layers[1]; },
         "tiles do not join: mask 0 is tile B, then tile A, along the south edge where mask 0 is tile A, then tile B, along it "
         "(tiles 02 and 01)"},
        // Diamonds of the whole height: the middle pixel of each side is the one no masks can
        // make agree; a border moved further is a seam.
        {"isometric-grass-sand.quilt.toml", "the whole height, straight masks", wholeHeight, ""},
        {"isometric-grass-sand.quilt.toml", "the whole height, mask 0 moved at the lower left side",
         [](Sources& s) {
             wholeHeight(s);
             paint(s, 0, greenKey, [&](int x, int y) { return y >= s.H / 2 + 4 && x < s.W / 2 - 4; });
         },
         "tiles do not join: mask 0 meets the south edge 12 pixels east of where mask 0 does (tiles 00 and 00)"},
        {"isometric-grass-sand.quilt.toml", "mask 2 without the top point",
         [](Sources& s) { paint(s, 2, redKey, [](int, int) { return true; }); }, "tiles do not join: mask 2 is tile A all along the east edge where mask 2 is tile B all along it (tiles 07 and 10)"},
    };
    for (const auto& c : cases) {
        const std::string shown = std::string(c.job) + ", " + c.fault;
        JobSpec job;
        Sources s = bundledSources(c.job, job);
        c.change(s);
        if (std::string(c.fault).starts_with("the whole height")) job.rowShift = 0;
        int worst = 0;
        for (const Seam& seam : checkSeams(job, s)) worst = std::max(worst, seam.mismatches);
        EXPECT_EQ(worst <= unavoidableMismatches(job), c.warning.empty()) << shown << ": " << worst;
        EXPECT_EQ(seamWarning(job, s), c.warning) << shown;
    }
}

}  // namespace

namespace {

// The check reads tiles a pixel at a time: the same origins as the tiles built whole, for both
// shapes, with and without the row shift and blend, on odd sizes and masks without symmetry.
TEST(SeamCheck, PixelOriginsAreTheBuiltTilesOrigins)
{
    const struct {
        int W, H;
        std::int32_t isometric, rowShift;
        bool blend;
    } cases[] = {{5, 5, 0, 0, false}, {6, 6, 0, 0, false}, {9, 4, 1, 0, false}, {9, 4, 1, 1, false}, {16, 8, 1, 1, false},
                 {5, 5, 0, 0, true},  {9, 4, 1, 1, true}};
    for (const auto& c : cases) {
        JobSpec job;
        job.isometric = c.isometric;
        job.rowShift = c.rowShift;
        job.blend = c.blend;
        Sources s;
        s.W = c.W;
        s.H = c.H;
        s.gridA.allocate(c.W, c.H);
        s.gridB.allocate(c.W, c.H);
        for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
            s.maskStack.layers[static_cast<std::size_t>(layer)].allocate(c.W, c.H);
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x) {
                    // With blend, mixes of red and green too, with either the larger share.
                    const int n = (x * 7 + y * 3 + layer * 5 + x * y) % (c.blend ? 7 : 5);
                    s.maskStack.at(layer, x, y) = n < 2 ? redKey : n < 4 ? greenKey : n == 5 ? rgb(128, 127, 0) : n == 6 ? rgb(100, 155, 0) : rgb(1, 2, 3);
                }
        }
        const Result<TransitionSet> origins = transitionOrigins(job, s);
        ASSERT_TRUE(origins) << origins.error;
        for (std::size_t tile = 0; tile < 12; ++tile)
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    ASSERT_EQ(pixelFromColour(tileOriginAt(job, s.maskStack, tile, x, y)), (*origins)[tile].row(y)[x])
                        << c.W << " x " << c.H << (c.blend ? " blend" : "") << " tile " << tile << " at " << x << ", " << y;
    }
}

}  // namespace
