#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "image/sprites.h"
#include "synth/colour_keys.h"
#include "synth/footprint.h"
#include "synth/sources.h"
#include "synth/transition_set.h"
#include "tests/synth/tile_jobs.h"
#include "tests/synth/drawn_shapes.h"

namespace {

// A diamond centred on a column, as game art cuts them: 16 x 8, rows 1, 5, 9, 13 pixels wide
// from the top (one pixel at x = 8), 3, 7, 11, 15 from the bottom, columns 1 to 15 of 16.
bool inOddDiamond(int x, int y)
{
    static const drawn_shapes::Shape kDiamond = drawn_shapes::gameDiamond(16, 8);
    return kDiamond.covers(x, y);
}

// Colours that differ at every pixel, different for the two tiles, so that a pixel moved to
// another place shows.
Colour textureA(int x, int y) { return rgb(20 + 10 * x, 200 - 9 * y, 40); }
Colour textureB(int x, int y) { return rgb(230 - 7 * x, 30 + 11 * y, 180 + x % 3); }

// W x H as an RGBA PNG file of it loads: the colour where `inside`, elsewhere transparent, which
// loads as black and not there.
SharedImage rgbaImage(int W, int H, const std::function<bool(int, int)>& inside, const std::function<Colour(int, int)>& colour)
{
    SharedImage image;
    image.sprite = fixtures::spriteFrom(fixtures::makePicture(W, H, [&](int x, int y) { return inside(x, y) ? colour(x, y) : 0; }));
    image.facts.format = ImageFormat::png;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) image.facts.opaque.push_back(inside(x, y));
    return image;
}

// The job of the two tiles and three masks keyed over the whole rectangle, and its images: mask
// 0 tile B on the upper-left half, mask 1 on the quarter at the left point, mask 2 at the top
// point (a square job has masks 0 and 1 on the west half and the south-west quarter).
struct PlacedJob {
    JobSpec job;
    SharedImages images;
};

PlacedJob placedJob(int W, int H, bool isometric, const std::function<bool(int, int)>& inside, Textures textures)
{
    SharedImages images;
    images["a.png"] = rgbaImage(W, H, inside, textureA);
    images["b.png"] = rgbaImage(W, H, inside, textureB);
    const auto all = [](int, int) { return true; };
    const std::function<bool(int, int)> tileB[3] = {
        [&](int x, int y) { return isometric ? x + 2 * y < W : x < W / 2; },
        [&](int x, int y) { return isometric ? x + 2 * y < W && x < 2 * y : x < W / 2 && y >= H / 2; },
        [&](int x, int y) { return x + 2 * y < W && x > 2 * y; },
    };
    for (int n = 0; n < 3; ++n)
        images["mask" + std::to_string(n) + ".png"] = rgbaImage(W, H, all, [&](int x, int y) { return tileB[n](x, y) ? greenKey : redKey; });
    return {JobSpec{.tileAPath = "a.png", .tileBPath = "b.png", .maskPath = {"mask0.png", "mask1.png", isometric ? "mask2.png" : ""},
                    .isometric = isometric ? 1 : 0, .textures = textures},
            std::move(images)};
}

// Per tile, the pixels where the tile has something and the footprint does not, or the other way.
struct Misfit {
    int holes = 0, outside = 0;
};

std::vector<Misfit> misfits(const JobSpec& job, const Sources& s)
{
    const Result<TransitionSet> coverage = transitionCoverage(job, s);
    EXPECT_TRUE(coverage) << coverage.error;
    const Footprint f = footprintOf(s.thereA, s.W, s.H);
    std::vector<Misfit> found(12);
    for (std::size_t tile = 0; coverage && tile < 12; ++tile)
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) {
                const bool there = (*coverage)[tile].row(y)[x] != 0;
                found[tile].holes += f.covers(x, y) && !there;
                found[tile].outside += !f.covers(x, y) && there;
            }
    return found;
}

// Textures in place: every tile covers exactly the tiles' footprint, and each of its pixels is
// tile A's or tile B's pixel at that same place, as the masks say: mirrored and turned masks,
// unmoved textures. Square tiles of an odd size, our own diamond and the odd-centred one.
TEST(PlacedMasks, TexturesStayInPlaceAndTilesCoverTheFootprint)
{
    const struct {
        const char* name;
        int W, H;
        bool isometric;
        std::function<bool(int, int)> inside;
    } cases[] = {
        {"square 7 x 7", 7, 7, false, [](int, int) { return true; }},
        {"diamond between two columns, 12 x 6", 12, 6, true,
         [](int x, int y) { return std::abs(2 * x + 1 - 12) * 6 + std::abs(2 * y + 1 - 6) * 12 < 72; }},
        {"diamond on a column, 16 x 8", 16, 8, true, inOddDiamond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [job, images] = placedJob(c.W, c.H, c.isometric, c.inside, Textures::inPlace);
        const Result<Sources> s = loadSources(job, 1, SourceImages::kept, images);
        ASSERT_TRUE(s) << s.error;
        const Result<TransitionSet> tiles = buildTransitionSet(job, *s);
        const Result<TransitionSet> origins = transitionOrigins(job, *s);
        ASSERT_TRUE(tiles && origins);
        for (std::size_t tile = 0; tile < 12; ++tile) {
            EXPECT_EQ(misfits(job, *s)[tile].holes, 0) << "tile " << tile;
            EXPECT_EQ(misfits(job, *s)[tile].outside, 0) << "tile " << tile;
            int wrong = 0;
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x) {
                    if (!c.inside(x, y)) continue;
                    const Colour origin = colourFromPixel((*origins)[tile].row(y)[x]);
                    const Colour expected = origin == kFromTileA ? textureA(x, y) : origin == kFromTileB ? textureB(x, y) : 0;
                    wrong += origin == 0 || colourFromPixel((*tiles)[tile].row(y)[x]) != expected;
                }
            EXPECT_EQ(wrong, 0) << "tile " << tile;
        }
        // Tile 00 is mask 0 as drawn; tile 03 is it half turned or mirrored both ways, so the
        // side of tile B moves to the far side while the textures stay.
        const int W = c.W, H = c.H;
        const auto origin = [&](std::size_t tile, int x, int y) { return colourFromPixel((*origins)[tile].row(y)[x]); };
        EXPECT_EQ(origin(0, 1, H / 2), kFromTileB);
        EXPECT_EQ(origin(3, W - 2, H / 2), kFromTileB);
        EXPECT_EQ(origin(3, 1, H / 2), kFromTileA);
    }
}

// The classic composition moves the picture: mirrored by x -> W - 1 - x, a diamond centred on
// a column lands one pixel off its own outline, holes along one side and pixels outside along
// the other; mirrored about the footprint's middle it fits.
TEST(PlacedMasks, TheClassicMirrorMissesADiamondCentredOnAColumn)
{
    for (const Textures textures : {Textures::turned, Textures::inPlace}) {
        const auto [job, images] = placedJob(16, 8, true, inOddDiamond, textures);
        const Result<Sources> s = loadSources(job, 1, SourceImages::kept, images);
        ASSERT_TRUE(s) << s.error;
        const std::vector<Misfit> found = misfits(job, *s);
        const bool turned = textures == Textures::turned;
        // Tile 01 is mask 0 mirrored left-right: each row's run one pixel to the left.
        EXPECT_EQ(found[1].holes, turned ? 8 : 0);
        EXPECT_EQ(found[1].outside, turned ? 8 : 0);
        EXPECT_EQ(found[0].holes + found[0].outside, 0);
    }
}

// The footprint of a diamond centred on a column: its runs, box and four points.
TEST(PlacedMasks, FootprintOfADiamondCentredOnAColumn)
{
    const Footprint f = footprintOf(drawn_shapes::gameDiamond(16, 8).there(), 16, 8);
    EXPECT_EQ(f.left, 1);
    EXPECT_EQ(f.right, 15);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.bottom, 7);
    EXPECT_EQ(f.topPoint.x2, 16);
    EXPECT_EQ(f.bottomPoint.x2, 16);
    EXPECT_EQ(f.leftPoint.y2, 8);
    EXPECT_EQ(f.rightPoint.y2, 8);
    const std::vector<std::uint32_t> nearest = nearestCovered(f);
    EXPECT_EQ(nearest[0 * 16 + 7], 0u * 16 + 8);  // beside the top point: the top point
    EXPECT_EQ(nearest[4 * 16 + 0], 4u * 16 + 1);  // left of the left point: the left point
    EXPECT_EQ(nearest[2 * 16 + 8], 2u * 16 + 8);  // covered: itself
}

}  // namespace
