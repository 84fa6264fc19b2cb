// Soft borders: a job's blend mixes tiles A and B where a mask colour has blue 0 and red + green
// = 255; checked with exact bytes, and for every tile of both shapes against a plain reference of
// the mix turned, mirrored and wrapped as the tile set's recipe says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/pixel_format.h"
#include "synth/blend.h"
#include "synth/colour_keys.h"
#include "synth/compositor.h"
#include "synth/transition_set.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

using namespace synth_pictures;

// Grids of w x h pixels, each colourAt(x, y).
ColourGrid grid(int w, int h, auto colourAt)
{
    ColourGrid g;
    g.allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.at(x, y) = colourAt(x, y);
    return g;
}

// One pixel composed from one mask pixel: 0xAARRGGBB with coverage, as the PNG bands take it.
std::uint32_t composedPixel(Colour mask, bool thereA, bool thereB, TileAKey key, bool blend)
{
    const ColourGrid a = grid(1, 1, [](int, int) { return rgb(200, 10, 30); });
    const ColourGrid b = grid(1, 1, [](int, int) { return rgb(0, 250, 100); });
    MaskStack masks;
    for (ColourGrid& layer : masks.layers) layer = grid(1, 1, [mask](int, int) { return mask; });
    const ThereMap inA(1, thereA), inB(1, thereB);
    const TileCoverage coverage{inA, inB};
    std::uint32_t pixel = 0;
    composeSpan({.a = a, .b = b, .masks = masks.layers, .blend = blend}, {.tileAKey = key}, 0, 0, 1, &pixel, &coverage);
    return pixel;
}

// Tile A (200, 10, 30) and tile B (0, 250, 100): each channel (a * red + b * green + 127) / 255,
// alpha (255 where tile A is there) * red + (255 where tile B is) * green, likewise; with the
// keys exchanged red takes tile B. Pure red and green stay tile A and tile B exactly, any other
// colour empty; without blend every mixing colour is empty.
TEST(Blend, MixesTheTilesByTheMasksRedAndGreen)
{
    constexpr TileAKey red = TileAKey::red, green = TileAKey::green;
    const struct {
        Colour mask;
        bool thereA, thereB;
        TileAKey key;
        std::uint32_t blended, plain;  // with blend, without
    } cases[] = {
        {rgb(200, 55, 0), true, true, red, 0xFF9D3E2D, 0},
        {rgb(55, 200, 0), true, false, red, 0x372BC655, 0},
        {rgb(128, 127, 0), false, true, red, 0x7F648241, 0},
        {rgb(1, 254, 0), false, false, red, 0x0001F964, 0},
        {rgb(200, 55, 0), true, false, green, 0x372BC655, 0},
        {redKey, true, true, red, 0xFFC80A1E, 0xFFC80A1E},
        {greenKey, true, false, red, 0x0000FA64, 0x0000FA64},
        {redKey, false, true, green, 0xFF00FA64, 0xFF00FA64},
        {rgb(100, 155, 1), true, true, red, 0, 0},
        {rgb(100, 100, 0), true, true, red, 0, 0},
        {rgb(0, 0, 0), true, true, red, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string name = "mask " + std::to_string(c.mask) + (c.key == green ? ", keys exchanged" : "");
        EXPECT_EQ(composedPixel(c.mask, c.thereA, c.thereB, c.key, true), c.blended) << name;
        EXPECT_EQ(composedPixel(c.mask, c.thereA, c.thereB, c.key, false), c.plain) << name;
    }
}

// The mix, made two channels at a time, is the formula for every pair of channel values and
// every share: a different value in each channel, so that channels mixed into each other show.
TEST(Blend, MixedPixelIsTheFormulaForEveryValueAndShare)
{
    int wrong = 0;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t b = 0; b < 256; ++b)
            for (std::uint32_t shareA = 0; shareA < 256; ++shareA) {
                const std::uint32_t shareB = 255 - shareA;
                const std::uint32_t pixelA = a << 16 | (255 - a) << 8 | (a ^ 0x5A), pixelB = (b ^ 0xA5) << 16 | b << 8 | (255 - b);
                std::uint32_t expected = 0;
                for (const int shift : {0, 8, 16})
                    expected |= ((pixelA >> shift & 0xFF) * shareA + (pixelB >> shift & 0xFF) * shareB + 127) / 255 << shift;
                if (mixedPixel(pixelA, pixelB, shareA, shareB) != expected && ++wrong == 1)
                    ADD_FAILURE() << "a " << a << ", b " << b << ", share " << shareA;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(mixedPixel(0xFFFFFF, 0xFFFFFF, 0, 0), 0u);
}

// A TOML job's drawn mask colours as it reads them: within 8 of a key in every channel the key,
// with or without blend; with blue below both red and green, with blend, the blend colour of
// the share red / (red + green); every other colour, and that one without blend, as it is.
TEST(Blend, DrawnMaskColoursAreReadAsKeysAndMixes)
{
    const struct {
        Colour drawn;
        Colour blended, plain;  // read with blend, without
    } cases[] = {
        {redKey, redKey, redKey},
        {greenKey, greenKey, greenKey},
        {rgb(254, 0, 0), redKey, redKey},
        {rgb(247, 8, 8), redKey, redKey},
        {rgb(8, 247, 8), greenKey, greenKey},
        {rgb(3, 252, 0), greenKey, greenKey},  // adds up to 255, but near green
        {rgb(246, 8, 0), rgb(247, 8, 0), rgb(246, 8, 0)},  // one too far from red: a mix of sum 254
        {rgb(247, 9, 0), rgb(246, 9, 0), rgb(247, 9, 0)},
        {rgb(91, 163, 0), rgb(91, 164, 0), rgb(91, 163, 0)},
        {rgb(200, 55, 0), rgb(200, 55, 0), rgb(200, 55, 0)},  // adds up to 255 already
        {rgb(200, 100, 50), rgb(170, 85, 0), rgb(200, 100, 50)},  // a blur's blue, below both
        {rgb(255, 255, 0), rgb(128, 127, 0), rgb(255, 255, 0)},  // a half share rounds up
        {rgb(1, 1, 0), rgb(128, 127, 0), rgb(1, 1, 0)},
        {rgb(246, 8, 8), rgb(246, 8, 8), rgb(246, 8, 8)},  // blue not below green: no mix
        {rgb(128, 128, 128), rgb(128, 128, 128), rgb(128, 128, 128)},
        {rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255)},
        {0, 0, 0},
        {kInvalidColour, kInvalidColour, kInvalidColour},  // outside a smaller mask
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskColourRead(c.drawn, true), c.blended) << std::hex << c.drawn;
        EXPECT_EQ(maskColourRead(c.drawn, false), c.plain) << std::hex << c.drawn;
    }
}

// Every colour between red and green reads as the blend colour nearest its share, never a key;
// one whose red and green add up to 255 already reads as itself, so that those masks make the
// same tiles as before.
TEST(Blend, EveryColourBetweenRedAndGreenReadsAsTheNearestShare)
{
    int wrong = 0;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green)
            for (const int blue : {0, 7, 100}) {
                const Colour drawn = rgb(red, green, blue), read = maskColourRead(drawn, true);
                const bool nearKey = (red >= 247 && green <= 8 && blue <= 8) || (red <= 8 && green >= 247 && blue <= 8);
                if (nearKey || blue >= red || blue >= green) continue;
                const int share = static_cast<int>(read & 0xFF), sum = red + green;
                const bool nearest = std::abs(2 * (share * sum - 255 * red)) <= sum && read == rgb(share, 255 - share, 0);
                const bool kept = sum != 255 || blue != 0 || read == drawn;
                if ((!nearest || !kept || share == 0 || share == 255) && ++wrong == 1)
                    ADD_FAILURE() << "drawn " << red << ", " << green << ", " << blue << " read as " << std::hex << read;
            }
    EXPECT_EQ(wrong, 0);
}

// Sources of W x H drawn in code: tiles whose every pixel differs, three mask layers of pure
// keys, mixing colours of every share and colours that do not mix, without symmetry, and
// coverage maps with holes.
Sources blendSources(int W, int H)
{
    Sources s;
    s.W = W;
    s.H = H;
    s.gridA = grid(W, H, [](int x, int y) { return rgb(200 - 9 * x, 10 + 13 * y, 30 + x * y); });
    s.gridB = grid(W, H, [](int x, int y) { return rgb(5 + 11 * y, 250 - 7 * x, 100 + 3 * x); });
    for (int layer = 0; layer < MaskStack::kLayers; ++layer)
        s.maskStack.layers[static_cast<std::size_t>(layer)] = grid(W, H, [layer](int x, int y) {
            const int v = (x * 7 + y * 13 + x * y + 3 * layer) % 9;
            const int red = (x * 37 + y * 91 + layer * 50) % 256;
            return v < 2 ? redKey : v < 4 ? greenKey : v < 8 ? rgb(red, 255 - red, 0) : rgb(red, 254 - red, 0);
        });
    s.thereA.resize(static_cast<std::size_t>(W) * H);
    s.thereB.resize(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < s.thereA.size(); ++i) {
        s.thereA[i] = i % 3 != 0;
        s.thereB[i] = i % 4 != 1;
    }
    return s;
}

// What each tile is made of, by the tile set's recipe: its mask layer, whether red takes tile B,
// then (square) clockwise quarter turns, or (isometric) mirrors and the row shift's wrap.
struct Recipe {
    int layer;
    bool swapped;
    int quarterTurns;
    bool mirrorX, mirrorY, wrap;
};
constexpr Recipe kSquare[12] = {
    {0, false, 0, false, false, false}, {0, false, 1, false, false, false}, {0, false, 3, false, false, false},
    {0, false, 2, false, false, false}, {1, false, 0, false, false, false}, {1, false, 2, false, false, false},
    {1, false, 1, false, false, false}, {1, false, 3, false, false, false}, {1, true, 0, false, false, false},
    {1, true, 2, false, false, false},  {1, true, 1, false, false, false},  {1, true, 3, false, false, false},
};
constexpr Recipe kIsometric[12] = {
    {0, false, 0, false, false, false}, {0, false, 0, true, false, false}, {0, false, 0, false, true, true},
    {0, false, 0, true, true, true},    {1, false, 0, false, false, false}, {1, false, 0, true, false, false},
    {2, false, 0, false, false, false}, {2, false, 0, false, true, true},   {1, true, 0, false, false, false},
    {1, true, 0, true, false, false},   {2, true, 0, false, false, false},  {2, true, 0, false, true, true},
};

// The plain reference of one tile: per pixel 0xAARRGGBB (the mix and its alpha), or the origin
// of the larger share (kFromTileA, kFromTileB, black where nothing mixes); then placed.
Picture reference(const Sources& s, const Recipe& r, bool rowShift, bool origins)
{
    const ColourGrid& mask = s.maskStack.layers[static_cast<std::size_t>(r.layer)];
    Picture p = fixtures::makePicture(s.W, s.H, [&](int x, int y) -> std::uint32_t {
        const Colour m = mask.at(x, y);
        const int red = static_cast<int>(m & 0xFF), green = static_cast<int>(m >> 8 & 0xFF);
        if (m >> 16 != 0 || red + green != 255) return 0;
        const int shareA = r.swapped ? green : red, shareB = 255 - shareA;
        if (origins) return pixelFromColour(shareA > shareB ? kFromTileA : kFromTileB);
        const std::size_t i = static_cast<std::size_t>(y) * s.W + x;
        std::uint32_t pixel = 0;
        for (const int shift : {0, 8, 16}) {
            const int a = static_cast<int>(s.gridA.at(x, y) >> shift & 0xFF), b = static_cast<int>(s.gridB.at(x, y) >> shift & 0xFF);
            pixel |= static_cast<std::uint32_t>((a * shareA + b * shareB + 127) / 255) << shift;
        }
        const int alpha = ((s.thereA[i] ? 255 : 0) * shareA + (s.thereB[i] ? 255 : 0) * shareB + 127) / 255;
        return pixelFromColour(pixel) | static_cast<std::uint32_t>(alpha) << 24;
    });
    p = turned(mirrored(p, r.mirrorX, r.mirrorY), r.quarterTurns);
    return r.wrap && rowShift ? wrappedUp(p) : p;
}

Picture withoutAlpha(Picture p)
{
    for (Colour& c : p.pixels) c &= 0x00FFFFFF;
    return p;
}

// The alpha of each pixel as the grey that transitionCoverage gives.
Picture alphaAsGrey(const Picture& p)
{
    Picture grey = p;
    for (Colour& c : grey.pixels) c = (c >> 24) * 0x010101u;
    return grey;
}

Picture pictureOf(const Sprite& sprite)
{
    return {sprite.width, sprite.height, {sprite.pixels.begin(), sprite.pixels.end()}};
}

// A tile put together from bands of `rows` rows, each made by rowsOf(first, count, to).
Picture banded(const Sources& s, int rows, auto rowsOf)
{
    Picture p{s.W, s.H, {}};
    for (int first = 0; first < s.H; first += rows) {
        const int count = std::min(rows, s.H - first);
        std::vector<std::uint32_t> band(static_cast<std::size_t>(count) * s.W);
        rowsOf(first, count, band.data());
        p.pixels.insert(p.pixels.end(), band.begin(), band.end());
    }
    return p;
}

// Every way the program makes a blend job's tiles (the whole set, its coverage and origins, and
// the bands with alpha and origins the batch command and the atlas read) is the reference: square
// tiles turned (odd sizes, and past the sixteen rows a quarter turn reads at a time), isometric
// ones mirrored, with and without the row shift.
TEST(Blend, EveryTileOfBothShapesIsTheReferenceMixPlaced)
{
    const struct {
        const char* name;
        int W, H;
        bool isometric;
        std::int32_t rowShift;
    } cases[] = {{"square 5", 5, 5, false, 0},
                 {"square 18", 18, 18, false, 0},
                 {"isometric 9 x 4", 9, 4, true, 0},
                 {"isometric 9 x 5, row shift", 9, 5, true, 1},
                 {"isometric 16 x 8, row shift", 16, 8, true, 1}};
    for (const auto& c : cases) {
        const Sources s = blendSources(c.W, c.H);
        JobSpec job;
        job.isometric = c.isometric;
        job.rowShift = c.rowShift;
        job.blend = true;
        const Result<TransitionSet> tiles = buildTransitionSet(job, s);
        const Result<TransitionSet> coverage = transitionCoverage(job, s);
        const Result<TransitionSet> origins = transitionOrigins(job, s);
        const Result<TileBands> bands = prepareTileBands(job, s, true);
        ASSERT_TRUE(tiles && coverage && origins && bands) << c.name;
        for (std::size_t n = 0; n < 12; ++n) {
            const Recipe& recipe = (c.isometric ? kIsometric : kSquare)[n];
            const Picture expected = reference(s, recipe, c.rowShift != 0, false);
            const Picture expectedOrigins = reference(s, recipe, c.rowShift != 0, true);
            const std::string at = std::string(c.name) + ", tile " + std::to_string(n);
            EXPECT_TRUE(samePicture(withoutAlpha(expected), pictureOf((*tiles)[n]), "blend-tile")) << at;
            EXPECT_TRUE(samePicture(alphaAsGrey(expected), pictureOf((*coverage)[n]), "blend-coverage")) << at;
            EXPECT_TRUE(samePicture(expectedOrigins, pictureOf((*origins)[n]), "blend-origins")) << at;
            for (const int rows : {1, 3, c.H}) {
                const Picture rowsMade = banded(s, rows, [&](int first, int count, std::uint32_t* to) {
                    tileBandRows(*bands, n, first, count, to);
                });
                const Picture originRows = banded(s, rows, [&](int first, int count, std::uint32_t* to) {
                    tileOriginRows(*bands, n, first, count, to);
                });
                EXPECT_TRUE(samePicture(expected, rowsMade, "blend-bands")) << at << ", bands of " << rows;
                EXPECT_TRUE(samePicture(expectedOrigins, originRows, "blend-origin-bands")) << at << ", bands of " << rows;
            }
        }
    }
}

}  // namespace
