// Tiles and masks from image files of every kind the decoders read: masks select as drawn
// whatever the file stores, and a file the decoders refuse is named.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "image/bmp_write.h"
#include "image/sprites.h"
#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "synth/sources.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_builder.h"
#include "tests/synth/synth_pictures.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

// Masks in 16 bits and in 32 bits with alpha still select: pure red and green stay exact.
TEST(BmpRead, MasksOfOtherDepthsStillSelect)
{
    fixtures::TempDir dir;
    const int W = 4, H = 4;
    // The row is left unnamed because the colour depends on the column alone, so the mask looks
    // the same whichever way its rows are stored.
    auto keyAt = [](int x, int) { return x < 2; };  // true: red (tile A)
    bmp_builder::Spec x565{.width = W, .height = H, .bitsPerPixel = 16, .compression = bmp_builder::kBitfields};
    // Five red bits, six green, five blue. A field of all ones has to widen to the full 255: red
    // merely shifted, 31 << 3, would be 248 and no longer pure.
    x565.masks = {0xF800, 0x07E0, 0x001F};
    x565.pixelData = bmp_builder::rows(W, H, 16, [&](int x, int row) { return keyAt(x, row) ? 0xF800u : 0x07E0u; });
    bmp_builder::Spec alpha{.headerSize = 124, .width = W, .height = H, .bitsPerPixel = 32, .compression = bmp_builder::kBitfields};
    alpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Every pixel carries alpha 0x80, so x = 0 is stored as 0x80FF0000 and x = 2 as 0x8000FF00.
    // The colour must come out pure although the alpha is not full.
    alpha.pixelData = bmp_builder::rows(W, H, 32, [&](int x, int row) { return (keyAt(x, row) ? 0xFF0000u : 0x00FF00u) | 0x80000000; });
    for (const bmp_builder::Spec& mask : {x565, alpha}) {
        // The tiles from memory, the masks from their files.
        const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(W, H), .tileB = synth_pictures::tileB(W, H), .masks = {}};
        // Both masks get the same bytes; the names must be those that tileJobSpec gives the job's
        // masks, or these files are not the ones read.
        ASSERT_TRUE(writeFileBytes("mask0.bmp", bmp_builder::build(mask)));
        ASSERT_TRUE(writeFileBytes("mask1.bmp", bmp_builder::build(mask)));
        const Result<LoadedJob> loaded = loadJob(fixtures::tileJobSpec(tiles), 1, fixtures::tileJobImages(tiles));
        ASSERT_TRUE(loaded) << loaded.error;
        // Tile 00 takes mask 0 as drawn, so its pixels compare with keyAt at the same x and y,
        // without mirroring or turning.
        const Picture tile = SpritePicture(loaded->cells[0]);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(synth_pictures::origin(tile.at(x, y)), keyAt(x, y) ? 'A' : 'B') << mask.bitsPerPixel << " bits";
    }
}

}  // namespace

namespace {

using namespace png_builder;

// Takes each colour apart from its lowest byte up, the order in which PNG stores red, green and
// blue: 0x030201 becomes the samples 1, 2, 3.
Image rgbImage(const Picture& p)
{
    Image image{static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), kRgb, 8};
    for (Colour c : p.pixels)
        image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                                   static_cast<std::uint16_t>(c >> 16 & 0xFF)});
    return image;
}

// PNG masks select as BMP masks do: pure red and green stay exact keys however they are stored,
// and black, or a pixel without alpha whatever its colour, selects neither.
TEST(PngRead, MasksOfEveryKindSelectAsBmpMasks)
{
    // Each way of storing a mask: the samples of red, green and black.
    const struct {
        const char* name;
        std::uint8_t colourType, bitDepth;
        // Indexed by what keyAt returns: 0 red, 1 green, 2 black. Samples are on the scale of
        // bitDepth, so full is 255 or 0xFFFF; for an indexed image the first one is a palette
        // index. Slots beyond the colour type's channels are padding and are not written.
        std::array<std::array<std::uint16_t, 4>, 3> samples;
        std::vector<std::array<std::uint8_t, 3>> palette;
        // One alpha for each palette entry, or empty for none. In the last way entries 1 and 2 are
        // both red, and only the alpha of 0 makes entry 2 count as black.
        std::vector<std::uint8_t> paletteAlpha;
        bool interlaced;
    } ways[] = {
        {"RGB 8", kRgb, 8, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 0}}}, {}, {}, false},
        {"RGB 8 Adam7", kRgb, 8, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 0}}}, {}, {}, true},
        {"RGB 16", kRgb, 16, {{{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0}}}, {}, {}, false},
        {"RGBA 8, black as transparent red", kRgba, 8, {{{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 0}}}, {}, {}, false},
        {"RGBA 16, black as green with alpha just under half", kRgba, 16,
         {{{0xFFFF, 0, 0, 0xFFFF}, {0, 0xFFFF, 0, 0x8000}, {0, 0xFFFF, 0, 0x7FFF}}}, {}, {}, false},
        {"indexed 2 bits", kIndexed, 2, {{{0}, {1}, {2}}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 0}}, {}, false},
        {"indexed 8 bits, black as a transparent red entry", kIndexed, 8, {{{1}, {0}, {2}}},
         {{0, 255, 0}, {255, 0, 0}, {255, 0, 0}}, {255, 255, 0}, false},
    };
    // At 2 bits a pixel neither width fills whole bytes: 5 pixels take 10 bits and 7 take 14, so
    // rows end in padding. With Adam7, 5 x 5 has pixels in all seven passes, while 7 x 4 leaves
    // the third empty, as that pass starts at row 4.
    for (const auto& [W, H, isometric] : {std::tuple{5, 5, 0}, std::tuple{7, 4, 1}}) {
        auto keyAt = [&](int layer, int x, int y) {  // 0 red, 1 green, 2 black
            if ((isometric && (x + y) % 5 == 4) || (x == 1 && y == 0)) return 2;
            // The layer changes the pattern, so masks swapped by mistake show: at (1, 1) layer 0
            // gives 3 % 3 = 0, red, and layer 1 gives 4 % 3 = 1, green.
            return (x * (layer + 1) + y * 2) % 3 == 0 ? 0 : 1;
        };
        // In the order of keyAt's results, the same order as each way's samples; the two must stay
        // in step.
        const Colour colours[3] = {redKey, greenKey, Colour{0}};
        Picture masks[3];
        for (int layer = 0; layer < 3; ++layer)
            masks[layer] = makePicture(W, H, [&](int x, int y) { return colours[keyAt(layer, x, y)]; });
        // The reference comes from pictures in memory, so each way of storing the masks is held
        // against the same tiles.
        const LoadedJob expected = fixtures::loadTileJob({.tileA = synth_pictures::tileA(W, H),
                                                          .tileB = synth_pictures::tileB(W, H),
                                                          .masks = {masks[0], masks[1], isometric ? masks[2] : Picture{}},
                                                          .isometric = isometric});
        for (const auto& way : ways) {
            fixtures::TempDir dir;
            JobSpec job;
            job.tileAPath = "a.png";
            job.tileBPath = "b.png";
            // All three are named for both shapes, but mask2.png is written only for an isometric
            // job; a square one has to load without it.
            job.maskPath = {"mask0.png", "mask1.png", "mask2.png"};
            job.outputName = "grass";
            job.isometric = isometric;
            ASSERT_TRUE(writeFileBytes("a.png", encode(rgbImage(synth_pictures::tileA(W, H)))));
            ASSERT_TRUE(writeFileBytes("b.png", encode(rgbImage(synth_pictures::tileB(W, H)))));
            for (int layer = 0; layer < (isometric ? 3 : 2); ++layer) {
                // The samples start empty and are appended below, a row at a time from the top.
                Image mask{static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H), way.colourType, way.bitDepth,
                           way.interlaced, {}, way.palette, way.paletteAlpha};
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        const auto& s = way.samples[static_cast<std::size_t>(keyAt(layer, x, y))];
                        // Copies only the samples this colour type has: one for indexed, three for
                        // RGB, four for RGBA. Copying all four would shift every later pixel.
                        mask.samples.insert(mask.samples.end(), s.begin(), s.begin() + channels(way.colourType));
                    }
                ASSERT_TRUE(writeFileBytes(job.maskPath[static_cast<std::size_t>(layer)], encode(mask)));
            }
            // No images are handed over here, so the tiles as well as the masks come from the
            // files.
            const Result<LoadedJob> loaded = loadJob(job);
            ASSERT_TRUE(loaded) << loaded.error << ", " << way.name;
            EXPECT_EQ(loaded->sources.tileAFormat, ImageFormat::png);
            // Tile 00 alone would show only mask 0; comparing all twelve brings in the other masks
            // too.
            for (std::size_t n = 0; n < 12; ++n)
                EXPECT_TRUE(samePicture(SpritePicture(expected.cells[n]), SpritePicture(loaded->cells[n]), "png-mask"))
                    << way.name << ", tile " << n << (isometric ? ", isometric" : ", square");
        }
    }
}

// A file the decoder refuses, as tile A or as a mask, is "can't load" for its path: a file cut
// short, one that is no image, one over the pixel cap and one whose chunk has a wrong CRC.
TEST(PngRead, RefusedFilesCannotBeLoadedAsTileAOrAMask)
{
    fixtures::TempDir dir;
    const Image image = rgbImage(synth_pictures::tileA(5, 3));
    const std::vector<std::uint8_t> valid = assemble(handMadeChunks(image));
    std::vector<Chunk> badCrc = handMadeChunks(image);
    // One bit away from the right value is sure to be wrong, and the chunk's data stays whole, so
    // the CRC is the only thing amiss.
    badCrc[1].crc = crcOf(badCrc[1]) ^ 1;
    std::vector<Chunk> overCap = handMadeChunks(image);
    // Only the header changes, while the data is still that of 5 x 3. The size it states,
    // 10,000,000,000 pixels, does not even fit in 32 bits.
    overCap[0] = ihdr(100000, 100000, 8, kRgb);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> refused = {
        {"cut short", std::vector<std::uint8_t>(valid.begin(), valid.end() - 20)},
        {"not an image", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}},
        {"over the pixel cap", assemble(overCap)},
        {"a chunk with a wrong CRC", assemble(badCrc)},
    };
    // Both masks are good ones, which leaves the refused file as the only reason for the load to
    // fail.
    const Picture mask = makePicture(5, 3, [](int x, int) { return x ? redKey : greenKey; });
    const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(5, 3), .tileB = synth_pictures::tileB(5, 3), .masks = {mask, mask, {}}};
    for (const auto& [name, bytes] : refused) {
        ASSERT_TRUE(writeFileBytes("hostile.png", bytes));
        for (const bool asMask : {false, true}) {
            // Made afresh each time, so that the path replaced for tile A is whole again when the
            // mask's turn comes. The new name is not among the images in memory, so it is read
            // from disk.
            JobSpec job = fixtures::tileJobSpec(tiles);
            (asMask ? job.maskPath[1] : job.tileAPath) = "hostile.png";
            const Result<Sources> sources = loadSources(job, 1, SourceImages::kept, fixtures::tileJobImages(tiles));
            EXPECT_FALSE(sources) << name;
            EXPECT_EQ(sources.error, "can't load 'hostile.png'!") << name << (asMask ? " as mask 1" : " as tile A");
            // The cause is the decoder's own, from this reading.
            EXPECT_EQ(sources.cause, LoadSpriteImage("hostile.png").error) << name;
            // Needed beside the comparison above, which would also hold if both texts were empty.
            EXPECT_FALSE(sources.cause.empty()) << name;
        }
    }
}

}  // namespace
