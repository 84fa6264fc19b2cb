#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "synth/sources.h"
#include "tests/synth/tile_jobs.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using fixtures::TempDir;
Picture plain(int w, int h, Colour c)
{
    return makePicture(w, h, [=](int, int) { return c; });
}

Sources sourcesOf(const fixtures::TileJob& tiles)
{
    Result<Sources> sources = fixtures::loadTileSources(tiles);
    EXPECT_TRUE(sources) << sources.error;
    return sources ? std::move(*sources) : Sources{};
}

TEST(Sources, TileADecidesTheGeometryAndLargerImagesGiveTheirTopLeft)
{
    const Picture bigB = synth_pictures::tileB(7, 6);
    const Picture bigMask = makePicture(9, 4, [](int x, int y) { return x < 2 && y < 2 ? greenKey : rgb(x, y, 1); });
    const Sources s = sourcesOf({.tileA = synth_pictures::tileA(3, 2), .tileB = bigB,
                                 .masks = {bigMask, plain(3, 2, redKey), {}}});
    EXPECT_EQ(s.W, 3);
    EXPECT_EQ(s.H, 2);
    EXPECT_FALSE(SpriteExists(s.maskSprite[2]));  // square job: no third mask
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(s.gridA.at(x, y), synth_pictures::tileA(3, 2).at(x, y));
            EXPECT_EQ(s.gridB.at(x, y), bigB.at(x, y));
            EXPECT_EQ(s.maskStack.at(0, x, y), bigMask.at(x, y));
            EXPECT_EQ(s.maskStack.at(1, x, y), redKey);
            EXPECT_EQ(s.maskStack.at(2, x, y), 0u);
        }
}

TEST(Sources, SmallerImagesReadAsNoColourAndOneByOneWorks)
{
    const Sources smaller = sourcesOf({.tileA = plain(4, 4, rgb(1, 2, 3)), .tileB = plain(2, 4, rgb(4, 5, 6)),
                                       .masks = {plain(4, 1, redKey), plain(4, 4, redKey), {}}});
    EXPECT_EQ(smaller.gridB.at(3, 3), kInvalidColour);
    EXPECT_EQ(smaller.maskStack.at(0, 0, 3), kInvalidColour);
    const Sources one = sourcesOf({.tileA = plain(1, 1, rgb(1, 2, 3)), .tileB = plain(1, 1, rgb(4, 5, 6)),
                                   .masks = {plain(1, 1, redKey), plain(1, 1, greenKey), plain(1, 1, greenKey)},
                                   .isometric = -3});
    for (const ColourGrid& layer : one.maskStack.layers) EXPECT_EQ(layer.cells.size(), 1u);
    EXPECT_TRUE(SpriteExists(one.maskSprite[2]));  // any non-zero value is isometric
}

// The batch command lets the images become the grids in place: the same grids and the same
// "something there" maps as from kept images, on any number of threads; the sprites stay empty.
TEST(Sources, ImagesTurnedIntoGridsGiveTheSameGrids)
{
    const Picture dotted = makePicture(300, 200, [](int x, int y) { return (x * y) % 7 == 0 ? Colour{0} : rgb(x, y, 9); });
    const Picture mask = makePicture(300, 200, [](int x, int y) { return (x + y) % 3 ? greenKey : redKey; });
    const struct {
        const char* name;
        fixtures::TileJob job;
    } cases[] = {
        {"square, all one size", {.tileA = synth_pictures::tileA(5, 5), .tileB = synth_pictures::tileB(5, 5),
                                  .masks = {plain(5, 5, redKey), plain(5, 5, greenKey), {}}}},
        {"bigger tile B, smaller mask", {.tileA = synth_pictures::tileA(6, 4), .tileB = synth_pictures::tileB(9, 5),
                                         .masks = {plain(6, 3, redKey), plain(6, 4, greenKey), plain(6, 4, redKey)},
                                         .isometric = 1}},
        {"isometric 300 x 200, black pixels", {.tileA = dotted, .tileB = dotted, .masks = {mask, mask, mask}, .isometric = 1}},
    };
    for (const auto& c : cases) {
        const JobSpec job = fixtures::tileJobSpec(c.job);
        const SharedImages images = fixtures::tileJobImages(c.job);
        const Result<Sources> kept = loadSources(job, 1, SourceImages::kept, images);
        ASSERT_TRUE(kept) << c.name << ": " << kept.error;
        for (const int threads : {1, 8}) {
            const Result<Sources> turned = loadSources(job, threads, SourceImages::intoGrids, images);
            ASSERT_TRUE(turned) << c.name << ": " << turned.error;
            const std::string where = std::string(c.name) + ", " + std::to_string(threads) + " threads";
            EXPECT_EQ(turned->W, kept->W) << where;
            EXPECT_EQ(turned->H, kept->H) << where;
            EXPECT_TRUE(turned->gridA.cells == kept->gridA.cells) << where;
            EXPECT_TRUE(turned->gridB.cells == kept->gridB.cells) << where;
            for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
                // A square job's third layer, which no tile reads, is left empty.
                if (layer == 2 && c.job.isometric == 0) {
                    EXPECT_TRUE(turned->maskStack.layers[layer].cells.empty()) << where;
                    continue;
                }
                EXPECT_TRUE(turned->maskStack.layers[layer].cells == kept->maskStack.layers[layer].cells) << where << ", mask " << layer;
            }
            EXPECT_TRUE(turned->thereA == kept->thereA) << where;
            EXPECT_TRUE(turned->thereB == kept->thereB) << where;
            EXPECT_FALSE(SpriteExists(turned->tileA) || SpriteExists(turned->tileB) || SpriteExists(turned->maskSprite[0])) << where;
        }
    }
}

// A TOML job's drawn masks are read once as they load: colours near a key become the key and,
// with blend, colours between red and green the blend colour of their share; without blend
// those are counted, mask by mask, in a warning. The same grids and warnings come from kept
// images and images turned into grids, on any number of threads; the mask sprites keep the
// colours as drawn, and a classic job's grids are the drawn colours themselves.
TEST(Sources, ATomlJobsDrawnMasksAreReadAsTheyLoad)
{
    constexpr int W = 37, H = 23;
    // Per pixel: a key, a colour near one, a mix whose red and green add up to 254, or blue.
    const auto drawn = [](int layer) {
        return makePicture(W, H, [layer](int x, int y) {
            const int kind = (x * 3 + y * 7 + layer) % 5;
            return kind == 0 ? redKey : kind == 1 ? rgb(250, 3, 8) : kind == 2 ? rgb(91, 163, 0) : kind == 3 ? greenKey : rgb(0, 0, 255);
        });
    };
    const Picture masks[] = {drawn(0), drawn(1), drawn(2)};
    const auto mixes = [](const Picture& mask) { return std::count(mask.pixels.begin(), mask.pixels.end(), rgb(91, 163, 0)); };
    const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(W, H), .tileB = synth_pictures::tileB(W, H),
                                  .masks = {masks[0], masks[1], masks[2]}, .isometric = 1};
    JobSpec job = fixtures::tileJobSpec(tiles);
    const SharedImages images = fixtures::tileJobImages(tiles);
    const JobSpec classic = job;
    job.imageOrigins = {ImageOrigin{"j.quilt.toml:4: terrain 1 tile", "a.bmp"}, {"j.quilt.toml:6: terrain 2 tile", "b.bmp"},
                        {"j.quilt.toml:7: terrain 2 masks.west", "mask0.bmp"}, {"j.quilt.toml:8: terrain 2 masks.south_west", "mask1.bmp"},
                        {"j.quilt.toml:9: terrain 2 masks.north_west", "mask2.bmp"}};
    for (const bool blend : {false, true}) {
        job.blend = blend;
        const Result<Sources> kept = loadSources(job, 1, SourceImages::kept, images);
        ASSERT_TRUE(kept) << kept.error;
        std::vector<std::string> warnings;
        for (int layer = 0; layer < 3; ++layer) {
            const Picture& mask = masks[layer];
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const Colour c = mask.at(x, y);
                    const Colour read = c == rgb(250, 3, 8) ? redKey : c == rgb(91, 163, 0) && blend ? rgb(91, 164, 0) : c;
                    ASSERT_EQ(kept->maskStack.at(layer, x, y), read) << "blend " << blend << ", mask " << layer << " at " << x << ", " << y;
                    ASSERT_EQ(ReadPixel(kept->maskSprite[static_cast<std::size_t>(layer)], x, y), c);
                }
            if (!blend)
                warnings.push_back(job.imageOrigins[static_cast<std::size_t>(layer) + 2].at + ": 'mask" + std::to_string(layer) + ".bmp' has " +
                                   std::to_string(mixes(mask)) + " pixels between red and green, where the tiles stay empty: set blend = true to mix them");
        }
        EXPECT_EQ(kept->warnings, warnings) << "blend " << blend;
        for (const int threads : {1, 8}) {
            const Result<Sources> turned = loadSources(job, threads, SourceImages::intoGrids, images);
            ASSERT_TRUE(turned) << turned.error;
            for (int layer = 0; layer < 3; ++layer)
                EXPECT_TRUE(turned->maskStack.layers[layer].cells == kept->maskStack.layers[layer].cells) << threads << " threads, mask " << layer;
            EXPECT_EQ(turned->warnings, warnings) << threads << " threads";
        }
    }
    const Result<Sources> asDrawn = loadSources(classic, 1, SourceImages::kept, images);
    ASSERT_TRUE(asDrawn) << asDrawn.error;
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_TRUE(std::equal(masks[layer].pixels.begin(), masks[layer].pixels.end(), asDrawn->maskStack.layers[layer].cells.begin()))
            << "classic, mask " << layer;
    EXPECT_TRUE(asDrawn->warnings.empty());
}

TEST(Sources, TheFirstImageThatFailsIsNamed)
{
    // The images from memory; a file that is not what its name says, and files not there, on disk.
    TempDir dir;
    const SharedImages images = fixtures::imagesOf({{"a.bmp", plain(2, 2, rgb(9, 9, 9))}, {"m.bmp", plain(2, 2, redKey)}});
    fixtures::writeFile("png.bmp", "\x89PNG\r\n\x1a\n not a bitmap");
    const struct {
        JobSpec job;
        const char* message;
    } cases[] = {
        {{"gone.bmp", "gone-b.bmp", {"", "", ""}, "out", 0, 0}, "can't load 'gone.bmp'!"},
        {{"a.bmp", "png.bmp", {"gone.bmp", "", ""}, "out", 0, 0}, "can't load 'png.bmp'!"},
        {{"a.bmp", "a.bmp", {"m.bmp", "", ""}, "out", 0, 0}, "can't load ''!"},
        {{"a.bmp", "a.bmp", {"m.bmp", "m.bmp", "no mask 2.bmp"}, "out", 1, 0}, "can't load 'no mask 2.bmp'!"},
    };
    for (const auto& c : cases) {
        const Result<Sources> sources = loadSources(c.job, 1, SourceImages::kept, images);
        EXPECT_FALSE(sources);
        EXPECT_EQ(sources.error, c.message);
    }
    // The same job in square mode never opens the third mask.
    const Result<Sources> square = loadSources({"a.bmp", "a.bmp", {"m.bmp", "m.bmp", "no mask 2.bmp"}, "out", 0, 0}, 1, SourceImages::kept, images);
    ASSERT_TRUE(square) << square.error;
    EXPECT_FALSE(SpriteExists(square->maskSprite[2]));
}

// Memory that runs out while loading names what it was for: the grids of tiles A and B their
// tile, as a failed load would, the coverage maps and the mask stack their own message.
TEST(Sources, MemoryThatRunsOutIsNamed)
{
    const SharedImages images = fixtures::imagesOf({{"a.bmp", plain(3, 2, rgb(9, 9, 9))}, {"b.bmp", plain(3, 2, rgb(7, 7, 7))},
                                                    {"m.bmp", plain(3, 2, redKey)}});
    const JobSpec job{"a.bmp", "b.bmp", {"m.bmp", "m.bmp", "m.bmp"}, "out", 1, 0};
    const struct {
        SourcePart refused;
        const char* message;
    } cases[] = {
        {SourcePart::gridA, "can't load 'a.bmp'!"},
        {SourcePart::gridB, "can't load 'b.bmp'!"},
        {SourcePart::coverage, "not enough memory for the coverage maps of tiles A and B."},
        {SourcePart::masks, "not enough memory for the masks."},
    };
    for (const auto& c : cases)
        for (const SourceImages kept : {SourceImages::kept, SourceImages::intoGrids})
            for (const int threads : {1, 8}) {
                const auto refuse = [&c](SourcePart part) { return part != c.refused; };
                const Result<Sources> sources = loadSources(job, threads, kept, images, refuse);
                EXPECT_FALSE(sources) << c.message;
                EXPECT_EQ(sources.error, c.message) << threads << " threads";
            }
}

}  // namespace
