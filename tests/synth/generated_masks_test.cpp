// Generated masks: every style, seed and size joins as the straight masks do, the straight style
// is the starter masks, and the bytes are fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "synth/colour_keys.h"
#include "synth/generated_masks.h"
#include "synth/seam_check.h"
#include "synth/sources.h"

namespace {

// Sources holding only what the seam check reads: the tile size and the job's generated masks.
Sources generatedSources(const JobSpec& job, int W, int H)
{
    Sources s;
    s.W = W;
    s.H = H;
    const DiamondRows rows = job.rowShift != 0 ? DiamondRows::lastEmpty : DiamondRows::whole;
    for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
        ColourGrid& grid = s.maskStack.layers[static_cast<std::size_t>(layer)];
        grid.allocate(W, H);
        const std::vector<MaskPixel> mask = generatedMask(*job.generatedMasks, layer, W, H, job.isometric != 0, rows);
        for (std::size_t i = 0; i < mask.size(); ++i)
            grid.cells[i] = mask[i] == MaskPixel::tileA ? redKey : mask[i] == MaskPixel::tileB ? greenKey : Colour{0};
    }
    return s;
}

int worstSeam(const JobSpec& job, const Sources& s)
{
    int worst = 0;
    for (const Seam& seam : checkSeams(job, s)) worst = std::max(worst, seam.mismatches);
    return worst;
}

TEST(GeneratedMasks, EveryStyleSeedAndSizeJoins)
{
    const struct {
        int W, H;
        bool isometric, rowShift;
    } sizes[] = {{8, 8, false, false},   {16, 16, false, false}, {64, 64, false, false}, {512, 512, false, false},
                 {16, 8, true, true},    {64, 32, true, true},   {512, 256, true, true}, {16, 8, true, false},
                 {64, 32, true, false},  {512, 256, true, false}};
    const MaskStyle styles[] = {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged};
    for (const auto& size : sizes)
        for (const MaskStyle style : styles)
            for (const std::int64_t seed : {std::int64_t{1}, std::int64_t{7}, std::int64_t{4294967295}})
                for (const int roughness : {0, 500, 1000}) {
                    // The biggest tiles once a style, at their roughest.
                    if (size.W == 512 && (seed != 7 || roughness != 1000)) continue;
                    JobSpec job;
                    job.isometric = size.isometric ? 1 : 0;
                    job.rowShift = size.rowShift ? 1 : 0;
                    job.generatedMasks = GeneratedMasks{.style = style, .seed = seed, .roughness = roughness};
                    const std::string shown = std::to_string(size.W) + " x " + std::to_string(size.H) + (size.rowShift ? " shifted" : "") +
                                              " style " + std::to_string(static_cast<int>(style)) + " seed " + std::to_string(seed) +
                                              " roughness " + std::to_string(roughness);
                    // A diamond of the whole height has an odd number of pixels along each side,
                    // whose middle one tiles 8 to 11 (masks 1 and 2 with the tiles exchanged)
                    // take from the other tile: one mismatch, as the starter masks have.
                    const int most = size.isometric && !size.rowShift ? 1 : 0;
                    EXPECT_LE(worstSeam(job, generatedSources(job, size.W, size.H)), most) << shown;
                }
}

// The straight style is the starter masks; a rough one strays from them inside the tile.
TEST(GeneratedMasks, StraightIsTheStarterMasksAndRoughStrays)
{
    for (const bool isometric : {false, true})
        for (const DiamondRows rows : {DiamondRows::whole, DiamondRows::lastEmpty})
            for (int layer = 0; layer < (isometric ? 3 : 2); ++layer) {
                const int W = isometric ? 64 : 32, H = 32;
                const std::vector<MaskPixel> starter = starterMask(layer, W, H, isometric, rows);
                EXPECT_EQ(generatedMask({.style = MaskStyle::straight, .roughness = 1000}, layer, W, H, isometric, rows), starter);
                for (const MaskStyle style : {MaskStyle::wavy, MaskStyle::ragged})
                    EXPECT_NE(generatedMask({.style = style, .roughness = 1000}, layer, W, H, isometric, rows), starter)
                        << isometric << " " << layer;
            }
}

// The border crosses each mixed edge where `crossing` says. Tiles 8 to 11 are masks 1 and 2 with
// the tiles exchanged, whose crossings then lie at the other fraction from their B corner: only
// the middle joins, and the check says so.
TEST(GeneratedMasks, ACrossingOffTheMiddleIsReported)
{
    JobSpec job;
    job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .crossing = 300};
    const Sources s = generatedSources(job, 20, 20);
    const std::vector<MaskPixel> west = generatedMask(*job.generatedMasks, 0, 20, 20, false);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(west[static_cast<std::size_t>(x)], x < 6 ? MaskPixel::tileB : MaskPixel::tileA) << x;
    EXPECT_EQ(seamWarning(job, s), "tiles do not join: mask 0 meets the south edge 8 pixels west of where mask 1 does (tiles 00 and 09)");
}

// The same bytes on every build and platform: a digest of masks of every style and shape.
TEST(GeneratedMasks, TheBytesAreFixed)
{
    std::uint64_t digest = 14695981039346656037ull;
    for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
        for (const bool isometric : {false, true})
            for (int layer = 0; layer < 3; ++layer)
                for (const MaskPixel p : generatedMask({.style = style, .seed = 12345, .roughness = 700, .crossing = 450}, layer,
                                                       isometric ? 96 : 48, 48, isometric, DiamondRows::lastEmpty))
                    digest = (digest ^ static_cast<std::uint64_t>(p)) * 1099511628211ull;
    EXPECT_EQ(digest, 2054927138008080432ull);
}

}  // namespace
