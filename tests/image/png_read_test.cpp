// PNG files of every colour type and bit depth an artist's tools may write, and hostile ones:
// each loads with the right 8-bit pixels or does not load at all, in bounded memory.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "image/bmp_write.h"
#include "image/image_failure.h"
#include "image/png_read.h"
#include "image/sprites.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/pictures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_builder.h"

namespace {

using namespace png_builder;
using fixtures::makePicture;

// A Colour holds red in its low byte, as rgbImage takes it apart below, so black is 0. Many
// expected values below use kBlack for a pixel whose alpha or colour key removes it, whatever
// colour is stored under it.
constexpr Colour kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255),
                 kWhite = rgb(255, 255, 255), kBlack = 0;

constexpr Colour grey(int v) { return rgb(v, v, v); }

// One stored pixel and the colour it must load as.
struct Value {
    // Holds as many leading samples as the colour type has channels, at the file's own bit depth;
    // the rest stay 0 and draw() does not write them. For an indexed kind the first sample is the
    // palette index.
    std::array<std::uint16_t, 4> samples;
    // Worked out by hand and not by the decoder, so a mistake shared by encoder and decoder still
    // shows up as a difference.
    Colour expected;
};

// A kind of file: its header fields, PLTE and tRNS, and the pixels it is drawn with.
struct Kind {
    const char* name;
    std::uint8_t colourType;
    std::uint8_t bitDepth;
    // The limit of 15 comes from kWalk, which holds 0 to 14 once each: taken modulo a count of up
    // to 15, it reaches each value. A sixteenth value would never be drawn.
    std::vector<Value> values;  // at most 15, each used at least once in a 5 x 3 image
    std::vector<std::array<std::uint8_t, 3>> palette{};
    // Entry i is the alpha of palette entry i. The list may be shorter than the palette, and
    // entries past its end are expected to be opaque.
    std::vector<std::uint8_t> paletteAlpha{};
    // The stored sample values, at the file's bit depth, that mean transparent. The grey kinds put
    // their key in the first element and 0 in the other two.
    std::optional<std::array<std::uint16_t, 3>> key{};
};

// Which value each pixel shows: a walk through the values without symmetry in x or y.
constexpr int kWalk[15] = {3, 0, 7, 12, 1, 9, 14, 4, 10, 6, 2, 13, 8, 11, 5};
// Counts pixels row by row and repeats the walk after 15 of them. In a 5 wide image the pixel (2,
// 1) is number 7, which gives kWalk[7] = 4: value 4 of six values, but value 0 of two. count must
// not be 0.
std::size_t valueAt(int x, int y, int width, std::size_t count)
{
    return static_cast<std::size_t>(kWalk[(y * width + x) % 15]) % count;
}

// The two halves of a round trip: image is what gets encoded into a file, expected is what loading
// that file must give.
struct Drawn {
    Image image;
    Picture expected;
};

// Both halves ask valueAt for the same pixel, so the stored samples and the expected colours can't
// drift apart. The kind must have at least one value.
Drawn draw(const Kind& kind, int width, int height, bool interlaced)
{
    // The samples start out empty and are appended below; palette, tRNS alpha and key are copied
    // from the kind unchanged.
    Drawn d{Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), kind.colourType,
                  kind.bitDepth, interlaced, {}, kind.palette, kind.paletteAlpha, kind.key},
            makePicture(width, height, [&](int x, int y) {
                return kind.values[valueAt(x, y, width, kind.values.size())].expected;
            })};
    // Rows outside and columns inside: samples are laid out row by row from the top, whether or
    // not the image is interlaced. The Adam7 order is made later, when the file is built.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Value& v = kind.values[valueAt(x, y, width, kind.values.size())];
            // Copies one sample for grey or indexed, two for grey with alpha, three for RGB and
            // four for RGBA. Copying the unused zeros as well would shift the pixels that follow.
            d.image.samples.insert(d.image.samples.end(), v.samples.begin(), v.samples.begin() + channels(kind.colourType));
        }
    return d;
}

// 16-bit samples and their 8-bit values, (v * 255 + 32767) / 65535: where the high byte, the
// high byte rounded on the low one and this differ.
constexpr std::pair<std::uint16_t, int> kWide[15] = {
    {0x0000, 0},   {0x00FF, 1},   {0x0080, 0},   {0x0101, 1},   {0x1234, 18},
    {0x7EFF, 127}, {0x7F80, 127}, {0x7FFF, 127}, {0x8000, 128}, {0x80FF, 128},
    {0xC010, 191}, {0xFF00, 254}, {0xFF7F, 255}, {0xFFFF, 255}, {0x3C3C, 60}};

// Red equals the index, so no two entries are alike and a wrong index always shows. Entry 7 is (7,
// 248, 3), as 7 * 37 = 259 wraps to 3. A count above 256 would repeat entries.
std::vector<std::array<std::uint8_t, 3>> ramp(int count)
{
    std::vector<std::array<std::uint8_t, 3>> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 37 % 256)});
    return palette;
}
// The same formula as ramp(), to be changed together with it: the indexed kinds take their
// expected colours from here and their PLTE from there.
Colour rampColour(int i) { return rgb(i, 255 - i, i * 37 % 256); }

// The fields are given by position: name, colour type, depth, values, palette, palette alpha, key.
// Some names are also looked up through kindNamed, so renaming a kind means changing those tests
// too.
std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    k.push_back({"grey 1 bit", kGrey, 1, {{{0}, kBlack}, {{1}, kWhite}}});
    // A low depth is stretched over the full range: two bits multiply by 85, so 2 becomes 170,
    // which is 0xAA. White must come out as 255 and not as 3 or 0xC0.
    k.push_back({"grey 2 bits", kGrey, 2, {{{0}, grey(0)}, {{1}, grey(0x55)}, {{2}, grey(0xAA)}, {{3}, grey(0xFF)}}});
    // Four bits multiply by 17, which repeats the digit: 7 becomes 119, or 0x77.
    k.push_back({"grey 4 bits", kGrey, 4,
                 {{{0}, grey(0)}, {{1}, grey(0x11)}, {{7}, grey(0x77)}, {{8}, grey(0x88)}, {{14}, grey(0xEE)}, {{15}, grey(0xFF)}}});
    k.push_back({"grey 8 bits", kGrey, 8, {{{0}, kBlack}, {{1}, grey(1)}, {{127}, grey(127)}, {{128}, grey(128)}, {{254}, grey(254)}, {{255}, kWhite}}});
    // Takes over the whole kWide table, which has exactly the 15 values that a 5 x 3 image can
    // show. A new row there needs another row dropped.
    Kind wideGrey{"grey 16 bits, rounded", kGrey, 16, {}};
    for (const auto& [v, expected] : kWide) wideGrey.values.push_back({{v}, grey(expected)});
    k.push_back(wideGrey);

    k.push_back({"grey + alpha 8 bits: alpha 127 is nothing there, 128 keeps the grey", kGreyAlpha, 8,
                 {{{200, 255}, grey(200)}, {{200, 128}, grey(200)}, {{200, 127}, kBlack}, {{77, 0}, kBlack},
                  {{13, 128}, grey(13)}, {{255, 200}, kWhite}}});
    // The 16-bit alpha splits at the same place as the 8-bit one: 0x7FFF rounds to 127 and the
    // pixel goes, 0x8000 rounds to 128 and it stays.
    k.push_back({"grey + alpha 16 bits", kGreyAlpha, 16,
                 {{{0x80FF, 0x8000}, grey(128)}, {{0xFF00, 0xFFFF}, grey(254)}, {{0x00FF, 0x7FFF}, kBlack},
                  {{0x1234, 0xFFFF}, grey(18)}, {{0xFFFF, 0x0000}, kBlack}, {{0x7EFF, 0x80FF}, grey(127)}}});

    // (10, 20, 30) and (30, 20, 10) are both present so that a swap of red and blue can't pass
    // unseen.
    k.push_back({"RGB 8 bits", kRgb, 8,
                 {{{255, 0, 0}, kRed}, {{0, 0, 255}, kBlue}, {{10, 20, 30}, rgb(10, 20, 30)}, {{30, 20, 10}, rgb(30, 20, 10)},
                  {{0, 255, 0}, kGreen}, {{200, 1, 0}, rgb(200, 1, 0)}, {{255, 255, 255}, kWhite}, {{0, 0, 0}, kBlack}}});
    // Each channel rounds by itself: 0x00FF gives (255 * 255 + 32767) / 65535 = 1, while 0x0080
    // gives 0 and 0xFF00 gives 254 rather than 255.
    k.push_back({"RGB 16 bits, rounded", kRgb, 16,
                 {{{0xFFFF, 0, 0}, kRed}, {{0, 0, 0xFFFF}, kBlue}, {{0x00FF, 0x0080, 0xFF00}, rgb(1, 0, 254)},
                  {{0xFF00, 0x7EFF, 0x00FF}, rgb(254, 127, 1)}, {{0x1234, 0x80FF, 0xC010}, rgb(18, 128, 191)},
                  {{0x7F80, 0x8000, 0x0101}, rgb(127, 128, 1)}}});
    // Alpha selects and does not blend: blue with alpha 128 is expected as full blue, and (10, 20,
    // 30) with alpha 127 as black.
    k.push_back({"RGBA 8 bits", kRgba, 8,
                 {{{255, 0, 0, 255}, kRed}, {{0, 0, 255, 128}, kBlue}, {{10, 20, 30, 127}, kBlack},
                  {{30, 20, 10, 0}, kBlack}, {{1, 2, 3, 200}, rgb(1, 2, 3)}, {{0, 255, 0, 128}, kGreen}}});
    k.push_back({"RGBA 16 bits", kRgba, 16,
                 {{{0xFFFF, 0, 0, 0xFFFF}, kRed}, {{0x00FF, 0x0080, 0xFF00, 0x8000}, rgb(1, 0, 254)},
                  {{0x1234, 0x80FF, 0xC010, 0x7FFF}, kBlack}, {{0, 0, 0xFFFF, 0x80FF}, kBlue},
                  {{0x7EFF, 0, 0, 0}, kBlack}, {{0xC010, 0xFF00, 0x1234, 0xFFFF}, rgb(191, 254, 18)}}});

    k.push_back({"indexed 1 bit", kIndexed, 1, {{{0}, kRed}, {{1}, kBlue}}, {{255, 0, 0}, {0, 0, 255}}});
    k.push_back({"indexed 2 bits", kIndexed, 2,
                 {{{0}, rgb(10, 20, 30)}, {{1}, rgb(30, 20, 10)}, {{2}, kGreen}, {{3}, kWhite}},
                 {{10, 20, 30}, {30, 20, 10}, {0, 255, 0}, {255, 255, 255}}});
    k.push_back({"indexed 4 bits", kIndexed, 4,
                 {{{0}, rampColour(0)}, {{1}, rampColour(1)}, {{7}, rampColour(7)}, {{9}, rampColour(9)},
                  {{14}, rampColour(14)}, {{15}, rampColour(15)}},
                 ramp(16)});
    // Indices from 128 up are included because they would go wrong if a byte were read as signed.
    k.push_back({"indexed 8 bits", kIndexed, 8,
                 {{{0}, rampColour(0)}, {{1}, rampColour(1)}, {{127}, rampColour(127)}, {{128}, rampColour(128)},
                  {{200}, rampColour(200)}, {{254}, rampColour(254)}, {{255}, rampColour(255)}},
                 ramp(256)});
    // The two alphas sit on either side of the limit: red with 128 stays, the blue entry with 127
    // loads as black.
    k.push_back({"indexed 1 bit, tRNS", kIndexed, 1, {{{0}, kRed}, {{1}, kBlack}}, {{255, 0, 0}, {0, 0, 255}}, {128, 127}});
    // Three alphas for four entries: index 3 has none and stays white, index 0 has alpha 0 and
    // index 2 has 127, so both become black.
    k.push_back({"indexed 2 bits, tRNS shorter than the palette", kIndexed, 2,
                 {{{0}, kBlack}, {{1}, rgb(30, 20, 10)}, {{2}, kBlack}, {{3}, kWhite}},
                 {{10, 20, 30}, {30, 20, 10}, {0, 255, 0}, {255, 255, 255}}, {0, 255, 127}});
    // Index 15 lies past the four alphas given here and must keep its colour, as must index 3 with
    // its alpha of 128.
    Kind indexed4{"indexed 4 bits, tRNS", kIndexed, 4,
                  {{{0}, rampColour(0)}, {{1}, kBlack}, {{2}, kBlack}, {{3}, rampColour(3)}, {{15}, rampColour(15)}},
                  ramp(16), {255, 127, 0, 128}};
    k.push_back(indexed4);
    Kind indexed8{"indexed 8 bits, tRNS on the first 200 entries", kIndexed, 8, {}, ramp(256), {}};
    // Neighbouring entries alternate across the limit, 127 for even and 128 for odd, so an alpha
    // taken from the entry next door turns a kept pixel black or the other way round.
    for (int i = 0; i < 200; ++i) indexed8.paletteAlpha.push_back(i % 2 ? 128 : 127);
    // Looks at both ends of the table: 199 is the last entry with an alpha and is kept as odd, 200
    // is even but past the alphas and so opaque. 0 and 126 are even and below 200, hence black.
    for (int i : {0, 1, 126, 199, 200, 255}) indexed8.values.push_back({{static_cast<std::uint16_t>(i)}, i < 200 && i % 2 == 0 ? kBlack : rampColour(i)});
    k.push_back(indexed8);
    // libspng reads an index past the palette as opaque black, which is nothing there for us.
    k.push_back({"indexed 2 bits, index past a 2-entry palette", kIndexed, 2,
                 {{{0}, kRed}, {{1}, kBlue}, {{3}, kBlack}}, {{255, 0, 0}, {0, 0, 255}}});

    // A pixel is dropped only when all three samples match the key. (10, 20, 31) misses by one in
    // blue and stays; the reversed triple has the same numbers in another order and stays too.
    k.push_back({"RGB 8 bits with a tRNS colour key", kRgb, 8,
                 {{{10, 20, 30}, kBlack}, {{30, 20, 10}, rgb(30, 20, 10)}, {{10, 20, 31}, rgb(10, 20, 31)}, {{255, 0, 0}, kRed}},
                 {}, {}, std::array<std::uint16_t, 3>{10, 20, 30}});
    // The key is compared on all 16 bits: a near miss that rounds to the same colour stays.
    k.push_back({"RGB 16 bits with a tRNS colour key", kRgb, 16,
                 {{{0x1234, 0x5678, 0x9ABC}, kBlack}, {{0x1234, 0x5678, 0x9ABD}, rgb(18, 86, 154)},
                  {{0x9ABC, 0x5678, 0x1234}, rgb(154, 86, 18)}, {{0xFFFF, 0, 0}, kRed}},
                 {}, {}, std::array<std::uint16_t, 3>{0x1234, 0x5678, 0x9ABC}});
    k.push_back({"grey 8 bits with a tRNS key", kGrey, 8, {{{77}, kBlack}, {{78}, grey(78)}, {{76}, grey(76)}, {{255}, kWhite}},
                 {}, {}, std::array<std::uint16_t, 3>{77, 0, 0}});
    // The key 2 is a stored two-bit sample, not the 0xAA it would be stretched to. Comparing after
    // the stretch would leave this pixel grey.
    k.push_back({"grey 2 bits with a tRNS key", kGrey, 2, {{{0}, kBlack}, {{1}, grey(0x55)}, {{2}, kBlack}, {{3}, kWhite}},
                 {}, {}, std::array<std::uint16_t, 3>{2, 0, 0}});
    // 0x1233, 0x1234 and 0x1235 all round to 18, so only a comparison made before rounding can
    // tell the key from its neighbours.
    k.push_back({"grey 16 bits with a tRNS key", kGrey, 16, {{{0x1234}, kBlack}, {{0x1235}, grey(18)}, {{0x1233}, grey(18)}, {{0xFFFF}, kWhite}},
                 {}, {}, std::array<std::uint16_t, 3>{0x1234, 0, 0}});
    return k;
}

// 5 x 3 (Adam7 pass 3 is empty), and 7 x 5 interlaced, where every pass is partial.
struct Layout {
    int width, height;
    bool interlaced;
    const char* name;
};
// 5 x 3 is exactly one turn of the 15-step walk; 7 x 5 has 35 pixels and goes round it more than
// twice.
constexpr Layout kLayouts[] = {{5, 3, false, "5 x 3"}, {5, 3, true, "5 x 3 Adam7"}, {7, 5, true, "7 x 5 Adam7"}};

std::optional<Picture> loadPicture(const std::string& path, ImageFormat* format = nullptr)
{
    ImageFileFacts facts;
    const Result<Sprite> sprite = LoadSpriteImage(path, &facts);
    if (!sprite) return std::nullopt;
    if (format) *format = facts.format;
    return SpritePicture(*sprite);
}

TEST(PngRead, EveryKindLoadsItsColours)
{
    fixtures::TempDir dir;
    for (const Kind& kind : kinds()) {
        for (const Layout& layout : kLayouts) {
            // Drawn once per layout, then written by two makers, so both files must load as the
            // same picture.
            const Drawn d = draw(kind, layout.width, layout.height, layout.interlaced);
            const std::string name = std::string(kind.name) + ", " + layout.name;
            // libspng's encoder picks its own row filters; the hand-made file has filter 0 on
            // every row and one IDAT.
            for (const auto& [maker, bytes] : {std::pair{"libspng", encode(d.image)},
                                               std::pair{"hand-made", assemble(handMadeChunks(d.image))}}) {
                ASSERT_TRUE(writeFileBytes("image.png", bytes));
                // Starts as the wrong format, so the check for png below passes only if the loader
                // reported it.
                ImageFormat format = ImageFormat::bmp;
                const std::optional<Picture> loaded = loadPicture("image.png", &format);
                // Stops the test here on a refusal, because the comparison below dereferences
                // loaded.
                ASSERT_TRUE(loaded) << name << ", " << maker;
                EXPECT_EQ(format, ImageFormat::png) << name;
                EXPECT_TRUE(samePicture(d.expected, *loaded, "png-read")) << name << ", " << maker;
            }
        }
    }
}

TEST(PngRead, TheWalkShowsEveryValueInFiveByThree)
{
    for (const Kind& kind : kinds()) {
        // One flag per value, starting false. A value that is never drawn would leave its kind
        // passing the colour test without that case ever being tried.
        std::vector<bool> seen(kind.values.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) seen[valueAt(x, y, 5, kind.values.size())] = true;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << kind.name;
    }
}

// The hand-made files hold what they say: samples packed from the high bit, 16 bits big-endian,
// the Adam7 passes one after the other with a filter byte a row, empty passes left out.
TEST(PngBuilder, ScanlinesAreStoredAsTheFileHoldsThem)
{
    // For the two-bit row, samples 3, 0, 2, 1 are the bits 11 00 10 01, or 0xC9; the fifth sample
    // 3 starts a new byte, 0xC0, whose low six bits are padding. Each row begins with the filter
    // byte 0.
    const struct {
        const char* name;
        Image image;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"grey 16 bits", {2, 1, kGrey, 16, false, {0x1234, 0x00FF}}, {0, 0x12, 0x34, 0x00, 0xFF}},
        {"indexed 2 bits, 5 wide", {5, 1, kIndexed, 2, false, {3, 0, 2, 1, 3}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {9, 9, 9}}},
         {0, 0xC9, 0xC0}},
        {"RGB 8, two rows", {1, 2, kRgb, 8, false, {1, 2, 3, 4, 5, 6}}, {0, 1, 2, 3, 0, 4, 5, 6}},
        // 3 x 2: passes 1 (0,0), 4 (2,0), 6 (1,0), 7 (0..2,1); 2, 3 and 5 are empty.
        {"grey 8, 3 x 2 Adam7", {3, 2, kGrey, 8, true, {10, 11, 12, 20, 21, 22}}, {0, 10, 0, 12, 0, 11, 0, 20, 21, 22}},
    };
    for (const auto& c : cases) EXPECT_EQ(scanlines(c.image), c.expected) << c.name;
    // And libspng's encoder stores the same samples: the two files decode alike.
    for (const auto& c : cases) {
        // The two files may differ in their bytes, since libspng chooses its own filters, so they
        // are decoded and the pixels are compared.
        const std::vector<std::uint8_t> a = encode(c.image), b = assemble(handMadeChunks(c.image));
        const auto fromA = decodeRgba8(a), fromB = decodeRgba8(b);
        ASSERT_TRUE(fromA && fromB) << c.name;
        EXPECT_EQ(fromA->rgba, fromB->rgba) << c.name;
    }
}

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid. It is the first kind with exactly this name.
const Kind& kindNamed(const std::string& name)
{
    static const std::vector<Kind> all = kinds();
    for (const Kind& k : all)
        if (k.name == name) return k;
    // A misspelt name ends the calling test with an exception instead of quietly testing another
    // kind.
    throw std::logic_error("no kind " + name);
}

// 5 x 3 of it is a picture without symmetry whose red and blue differ: the base of the chunk
// and hostile cases.
const Kind& rgbKind()
{
    return kindNamed("RGB 8 bits");
}

TEST(PngRead, ColourAndTextChunksChangeNoPixel)
{
    fixtures::TempDir dir;
    // White point, red, green and blue, each as x then y in units of 1/100000: 31270 is 0.3127.
    const std::array<std::uint32_t, 8> sRgbPrimaries = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    // The expected picture is the one drawn without these chunks. A decoder that applied gamma
    // would move middle values such as 10, 20 and 30, while 0 and 255 would stay put.
    const struct {
        const char* name;
        std::vector<Chunk> beforeIdat;
        std::vector<Chunk> afterIdat;
    } cases[] = {
        {"gAMA 1.0", {gama(100000)}, {}},
        {"gAMA 0.45455", {gama(45455)}, {}},
        {"sRGB", {srgb(0)}, {}},
        {"iCCP with a small profile", {iccp("small", zlibStream(smallIccProfile()))}, {}},
        {"cHRM", {chrm(sRgbPrimaries)}, {}},
        {"gAMA 0.45455 and cHRM", {gama(45455), chrm(sRgbPrimaries)}, {}},
        {"text before and after the pixels",
         {text("Software", "a paint program"), ztxt("Comment", zlibStream({'h', 'i'}))},
         {text("Author", "someone"), ztxt("Title", zlibStream({'t'}))}},
    };
    // Between them these kinds cover plain 8-bit colour, 16 bits with alpha, a palette with tRNS,
    // and grey that has to be rounded.
    for (const char* kindName : {"RGB 8 bits", "RGBA 16 bits", "indexed 8 bits, tRNS on the first 200 entries", "grey 16 bits, rounded"}) {
        const Drawn d = draw(kindNamed(kindName), 5, 3, false);
        for (const auto& c : cases) {
            // Colour chunks go before PLTE as well as IDAT: right after IHDR.
            const std::vector<Chunk> plain = chunksOf(encode(d.image));
            // plain[1] is whatever follows IHDR, which in an indexed file is PLTE. The inner call
            // puts the first group there and the outer call puts the second group just before
            // IEND.
            const std::vector<Chunk> chunks =
                insertedBefore(insertedBefore(plain, plain[1].type, c.beforeIdat), "IEND", c.afterIdat);
            ASSERT_TRUE(writeFileBytes("image.png", assemble(chunks)));
            const std::optional<Picture> loaded = loadPicture("image.png");
            ASSERT_TRUE(loaded) << c.name << ", " << kindName;
            EXPECT_TRUE(samePicture(d.expected, *loaded, "png-chunks")) << c.name << ", " << kindName;
        }
    }
}

// The pixels whose alpha, as 8 bits read it, lies strictly between 0 and 255 are counted: their
// part transparency is not kept, and a tile that has them is warned of. A colour key, which is
// all or nothing, counts none; a pixel past a short tRNS is opaque.
TEST(PngRead, HalfTransparentPixelsAreCounted)
{
    fixtures::TempDir dir;
    const struct {
        const char* name;
        Image image;
        std::int64_t count;
    } cases[] = {
        {"RGBA 8: alpha 1, 127, 128 and 254", {3, 2, kRgba, 8, false,
          {9, 9, 9, 0, 9, 9, 9, 1, 9, 9, 9, 128, 9, 9, 9, 254, 9, 9, 9, 255, 9, 9, 9, 127}}, 4},
        // 0x0080 rounds to 0 and 0xFF7F to 255: whole; 0x00FF to 1 and 0xFF00 to 254.
        {"grey + alpha 16, Adam7", {3, 2, kGreyAlpha, 16, true,
          {5, 0x0080, 5, 0x00FF, 5, 0xFF7F, 5, 0xFF00, 5, 0xFFFF, 5, 0x8000}}, 3},
        {"indexed 2 bits, tRNS of 3 entries", {3, 2, kIndexed, 2, false, {0, 1, 2, 1, 3, 1},
          {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, {255, 100, 0}}, 3},
        {"RGB 8 with a colour key", {2, 2, kRgb, 8, false, {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9}, {}, {},
          std::array<std::uint16_t, 3>{1, 2, 3}}, 0},
        {"RGB 8", {2, 1, kRgb, 8, false, {1, 2, 3, 4, 5, 6}}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes("alpha.png", encode(c.image))) << c.name;
        ImageFileFacts facts;
        ASSERT_TRUE(LoadSpriteImage("alpha.png", &facts)) << c.name;
        EXPECT_EQ(facts.halfTransparent, c.count) << c.name;
    }
}

// An animation whose default image is the IDAT image: that image loads, the frames after it
// are passed over.
TEST(PngRead, AnAnimationLoadsItsDefaultImage)
{
    fixtures::TempDir dir;
    const Drawn d = draw(rgbKind(), 5, 3, false);
    Image other = d.image;
    // 255 - s never equals s for a whole number, so each sample of the second frame differs from
    // the default image. Showing the wrong frame can't pass for the right one.
    for (std::uint16_t& s : other.samples) s = static_cast<std::uint16_t>(255 - s);
    // Frame data has the form of an IDAT stream, filtered rows inside zlib, so the same helpers
    // make it.
    const std::vector<std::uint8_t> frame = zlibStream(scanlines(other));
    const std::vector<Chunk> plain = handMadeChunks(d.image);
    // fcTL and fdAT share one run of sequence numbers in file order: 0, 1, 2 in the first case, 0,
    // 1 in the second. The frame counts in acTL differ because the second case has no fcTL before
    // IDAT, which leaves that image out of the animation.
    const struct {
        const char* name;
        std::vector<Chunk> chunks;
    } cases[] = {
        {"the default image is the first frame",
         insertedBefore(insertedBefore(plain, "IDAT", {actl(2, 0), fctl(0, 5, 3, 0, 0)}), "IEND",
                        {fctl(1, 5, 3, 0, 0), fdat(2, frame)})},
        {"the default image is not part of the animation",
         insertedBefore(insertedBefore(plain, "IDAT", {actl(1, 0)}), "IEND", {fctl(0, 5, 3, 0, 0), fdat(1, frame)})},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes("anim.png", assemble(c.chunks)));
        const std::optional<Picture> loaded = loadPicture("anim.png");
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_TRUE(samePicture(d.expected, *loaded, "png-animation")) << c.name;
    }
}

TEST(PngRead, TheFirstBytesDecideNotTheName)
{
    fixtures::TempDir dir;
    const Drawn d = draw(rgbKind(), 5, 3, false);
    // One red corner, a blue right column and green elsewhere: a picture flipped either way, or
    // with red and blue swapped, would not match.
    const Picture bmpPicture = makePicture(3, 2, [](int x, int y) { return x == 0 && y == 0 ? kRed : x == 2 ? kBlue : kGreen; });
    // Each extension is paired with the other format's content, and one name has no extension at
    // all, so a loader that went by the name would fail.
    const struct {
        const char* path;
        std::vector<std::uint8_t> bytes;
        ImageFormat format;
        Picture expected;
    } cases[] = {
        {"tile.bmp", encode(d.image), ImageFormat::png, d.expected},
        {"tile.png", encodeBmp24(bmpPicture), ImageFormat::bmp, bmpPicture},
        {"tile", encode(d.image), ImageFormat::png, d.expected},
        {"tile.PNG", encodeBmp24(bmpPicture), ImageFormat::bmp, bmpPicture},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes(c.path, c.bytes));
        // Set to the format that is not expected, so an unset result fails the check below.
        ImageFormat format = c.format == ImageFormat::png ? ImageFormat::bmp : ImageFormat::png;
        const std::optional<Picture> loaded = loadPicture(c.path, &format);
        ASSERT_TRUE(loaded) << c.path;
        EXPECT_EQ(format, c.format) << c.path;
        EXPECT_TRUE(samePicture(c.expected, *loaded, "png-sniff")) << c.path;
    }
}

// ---- Files that must not load ----

struct Hostile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string cause;  // what the decoder says of it
};

std::string damaged(const std::string& what)
{
    return "a damaged PNG file: " + what;
}
const std::string kTooLittleData = damaged("less pixel data than the image holds");

// The small cases, each a change to a valid 5 x 3 RGB file.
std::vector<Hostile> hostileCases()
{
    const Drawn d = draw(rgbKind(), 5, 3, false);
    const std::vector<std::uint8_t> raw = scanlines(d.image);  // 3 rows of 1 + 15 bytes
    const std::vector<Chunk> good = handMadeChunks(d.image);   // IHDR, IDAT, IEND
    const std::vector<std::uint8_t> valid = assemble(good);
    auto changed = [&](auto change) {
        std::vector<Chunk> chunks = good;
        change(chunks);
        return assemble(chunks);
    };
    auto withPixelData = [&](std::vector<std::uint8_t> data) {
        return changed([&](std::vector<Chunk>& c) { c[1].data = zlibStream(data); });
    };
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    std::vector<std::uint8_t> badFilter = raw;
    badFilter[16] = 5;  // the second row's filter byte
    // The stream in two IDATs.
    const std::vector<std::uint8_t> stream = zlibStream(raw);
    const auto half = static_cast<std::ptrdiff_t>(stream.size() / 2);
    const Chunk firstHalf{"IDAT", {stream.begin(), stream.begin() + half}};
    const Chunk secondHalf{"IDAT", {stream.begin() + half, stream.end()}};
    return {
        {"bad CRC in IHDR", changed([](auto& c) { c[0].crc = crcOf(c[0]) ^ 1; }), damaged("the CRC of its IHDR chunk is wrong")},
        {"bad CRC in the only IDAT", changed([](auto& c) { c[1].crc = crcOf(c[1]) ^ 0x80000000u; }), damaged("the CRC of its IDAT chunk is wrong")},
        {"bad CRC in the first of two IDATs", changed([&](auto& c) {
             c[1] = firstHalf;
             c[1].crc = crcOf(firstHalf) ^ 1;
             c.insert(c.begin() + 2, secondHalf);
         }), damaged("the CRC of its IDAT chunk is wrong")},
        {"bad CRC in the last of two IDATs", changed([&](auto& c) {
             c[1] = firstHalf;
             c.insert(c.begin() + 2, secondHalf);
             c[2].crc = crcOf(secondHalf) ^ 1;
         }), damaged("the CRC of its IDAT chunk is wrong")},
        {"bad CRC in gAMA, before the pixels", changed([](auto& c) {
             c.insert(c.begin() + 1, gama(45455));
             c[1].crc = 0;
         }), damaged("the CRC of its gAMA chunk is wrong")},
        {"bad CRC in tEXt, after the pixels", changed([](auto& c) {
             c.insert(c.end() - 1, text("Comment", "hi"));
             c[c.size() - 2].crc = 0;
         }), damaged("the CRC of its tEXt chunk is wrong")},
        {"bad CRC in IEND", changed([](auto& c) { c.back().crc = 0; }), damaged("the CRC of its IEND chunk is wrong")},
        {"bad Adler-32", changed([](auto& c) { c[1].data.back() ^= 1; }), damaged("the pixel data's zlib stream is broken")},
        {"pixel data one byte short", withPixelData(cut(raw, raw.size() - 1)), kTooLittleData},
        {"pixel data a row short", withPixelData(cut(raw, raw.size() - 16)), kTooLittleData},
        {"an empty zlib stream", withPixelData({}), kTooLittleData},
        {"an IDAT with no bytes", changed([](auto& c) { c[1].data.clear(); }), kTooLittleData},
        {"no IDAT", changed([](auto& c) { c.erase(c.begin() + 1); }), damaged("its chunks are out of order")},
        {"a row filter of 5", withPixelData(badFilter), damaged("invalid scanline filter")},
        {"IDAT, tEXt, IDAT", changed([&](auto& c) {
             c[1] = firstHalf;
             c.insert(c.begin() + 2, {text("a", "b"), secondHalf});
         }), kTooLittleData},
        {"cut short before IEND", changed([](auto& c) { c.pop_back(); }), kImageCutShort},
        {"cut short inside IDAT", cut(valid, 50), kImageCutShort},
        {"an unknown critical chunk", changed([](auto& c) { c.insert(c.begin() + 1, Chunk{"QFzz", {1, 2, 3}}); }), damaged("unknown critical chunk")},
        {"IEND with data", changed([](auto& c) { c.back().data = {0}; }), damaged("invalid chunk length")},
        {"indexed without PLTE", changed([](auto& c) { c[0] = ihdr(5, 3, 8, kIndexed); }), damaged("missing PLTE for indexed image")},
        {"bit depth 3", changed([](auto& c) { c[0] = ihdr(5, 3, 3, kRgb); }), damaged("invalid bit depth")},
        {"colour type 1", changed([](auto& c) { c[0] = ihdr(5, 3, 8, 1); }), damaged("invalid color type")},
        {"width 0", changed([](auto& c) { c[0] = ihdr(0, 3, 8, kRgb); }), damaged("invalid image width")},
        {"height 0", changed([](auto& c) { c[0] = ihdr(5, 0, 8, kRgb); }), damaged("invalid image height")},
        {"width 2^31", changed([](auto& c) { c[0] = ihdr(0x80000000u, 1, 8, kRgb); }), "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 2147483648 x 1"},
        {"IHDR 200 bytes long", changed([](auto& c) { c[0].data.resize(200); }), damaged("invalid IHDR chunk size")},
        {"an IDAT length past the end of the file", [&] {
             std::vector<std::uint8_t> b = valid;
             b[8 + 25] = 0x7F;  // the high byte of IDAT's length
             return b;
         }(), kImageCutShort},
        {"the signature alone", cut(valid, 8), kImageCutShort},
        {"the signature with one byte wrong", [&] {
             std::vector<std::uint8_t> b = valid;
             b[7] = 0;
             return b;
         }(), "not a PNG or BMP file"},
    };
}

TEST(PngRead, HostileFilesDoNotLoad)
{
    fixtures::TempDir dir;
    for (const Hostile& c : hostileCases()) {
        ASSERT_TRUE(writeFileBytes("hostile.png", c.bytes));
        EXPECT_FALSE(LoadSpriteImage("hostile.png")) << c.name;
        EXPECT_EQ(LoadSpriteImage("hostile.png").error, c.cause) << c.name;
        // No shorter piece of it loads either, and none crashes the decoder.
        for (std::size_t size = 0; size < c.bytes.size(); ++size)
            EXPECT_FALSE(decodePng(c.bytes.data(), size)) << c.name << ", first " << size << " bytes";
    }
}

// Every piece of a valid file short of its end is refused; the whole file loads.
TEST(PngRead, EveryPrefixOfAValidFileIsRefused)
{
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
        {"RGB 8, 5 x 3", assemble(handMadeChunks(draw(rgbKind(), 5, 3, false).image))},
        {"indexed 2 bits with tRNS, 7 x 5 Adam7",
         encode(draw(kindNamed("indexed 2 bits, tRNS shorter than the palette"), 7, 5, true).image)},
        {"RGBA 16, with gAMA and text after the pixels",
         assemble(insertedBefore(insertedBefore(chunksOf(encode(draw(kindNamed("RGBA 16 bits"), 5, 3, false).image)),
                                                "IDAT", {gama(45455)}),
                                 "IEND", {text("Comment", "after")}))},
    };
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(decodePng(bytes.data(), bytes.size())) << name;
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const Result<DecodedImage> decoded = decodePng(bytes.data(), size);
            EXPECT_FALSE(decoded) << name << ", first " << size << " of " << bytes.size() << " bytes";
            // The decoder saw the end come early: that is its cause, wherever the cut falls.
            EXPECT_EQ(decoded.error, size < 8 ? "not a PNG or BMP file" : kImageCutShort)
                << name << ", first " << size << " of " << bytes.size() << " bytes";
        }
    }
}

// libspng stops reading the zlib stream once it has the last row; the decoder reads the rest.
TEST(PngRead, PixelDataPastTheImageIsRefused)
{
    fixtures::TempDir dir;
    const Image image = draw(rgbKind(), 5, 3, false).image;
    const std::vector<std::uint8_t> raw = scanlines(image);
    std::vector<std::uint8_t> longByOne = raw, longByARow = raw;
    longByOne.push_back(0);
    longByARow.insert(longByARow.end(), raw.begin(), raw.begin() + 16);
    std::vector<std::uint8_t> noAdler = zlibStream(raw);
    noAdler.resize(noAdler.size() - 4);
    const std::string tooMuch = damaged("more pixel data than the image holds");
    for (const auto& [name, stream, cause] : {std::tuple{"a byte too many", zlibStream(longByOne), tooMuch},
                                              std::tuple{"a row too many", zlibStream(longByARow), tooMuch},
                                              std::tuple{"no Adler-32", noAdler, damaged("the pixel data's zlib stream does not end")}}) {
        std::vector<Chunk> chunks = handMadeChunks(image);
        chunks[1].data = stream;
        ASSERT_TRUE(writeFileBytes("hostile.png", assemble(chunks)));
        const Result<Sprite> loaded = LoadSpriteImage("hostile.png");
        EXPECT_FALSE(loaded) << name;
        EXPECT_EQ(loaded.error, cause) << name;
    }
}

// ---- Memory on hostile files ----

#ifndef _WIN32
// A figure of /proc/self/status in KiB.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// What a refused file may add to the peak resident size: a few chunk buffers. A decoder that
// sizes its buffers from the header alone takes 512 MiB and more on these.
constexpr long kRefusedPeakKiB = 64 * 1024;

// In the death test's child: loads path and ends with 0 only when it was refused and the peak
// resident size grew by less than kRefusedPeakKiB. The resident size is what both builds can
// measure; AddressSanitizer reserves terabytes of address space, so the limit on it that keeps a
// runaway allocation from taking the machine is set in the plain build only.
[[noreturn]] void loadInBoundedMemory(const std::string& path)
{
#ifndef QF_ADDRESS_SANITIZER
    const rlim_t room = static_cast<rlim_t>(statusKiB("VmSize")) * 1024 + (rlim_t{1} << 30);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
#endif
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak back to the current size
    const long before = statusKiB("VmRSS");
    const bool loaded = static_cast<bool>(LoadSpriteImage(path));
    const long grown = statusKiB("VmHWM") - before;
    std::fprintf(stderr, "%s, peak resident size %+ld KiB\n", loaded ? "loaded" : "refused", grown);
    std::exit(!loaded && before > 0 && grown < kRefusedPeakKiB ? 0 : 1);
}

#endif

std::vector<Hostile> memoryCases()
{
    const Drawn d = draw(rgbKind(), 5, 3, false);
    const std::vector<Chunk> good = handMadeChunks(d.image);
    // Swaps in another IHDR and another pixel stream but keeps the chunk order, so the header can
    // promise a size that the stream does not hold.
    auto withHeader = [&](const Chunk& header, std::vector<std::uint8_t> stream) {
        std::vector<Chunk> c = good;
        c[0] = header;
        c[1].data = std::move(stream);
        return assemble(c);
    };
    // 300 MiB of zeros in about 300 KB.
    const std::vector<std::uint8_t> bomb = zlibStreamOfZeros(std::size_t{300} << 20);
    // Over the pixel cap with every byte of its pixels there: 8193 rows of 1 + 1024 bytes.
    const std::vector<std::uint8_t> overCap = zlibStreamOfZeros(std::size_t{8193} * 1025);
    // The header at the cap promises 8192 * 8192 * 8 bytes, or 512 MiB, with only 300 bytes of
    // pixel data behind it. Being within the cap does not entitle a file to that memory up front.
    return {
        {"100000 x 100000 in a few hundred bytes", withHeader(ihdr(100000, 100000, 8, kRgb), zlibStream(std::vector<std::uint8_t>(300)))},
        {"8192 x 8192 RGBA 16 bits, at the pixel cap, in a few hundred bytes",
         withHeader(ihdr(8192, 8192, 16, kRgba), zlibStream(std::vector<std::uint8_t>(300)))},
        {"8192 x 8193 grey 1 bit, over the pixel cap, all its pixel data there", withHeader(ihdr(8192, 8193, 1, kGrey), overCap)},
        {"zTXt inflating to 300 MiB, before the pixels", assemble(insertedBefore(good, "IDAT", {ztxt("Comment", bomb)}))},
        {"zTXt inflating to 300 MiB, after the pixels", assemble(insertedBefore(good, "IEND", {ztxt("Comment", bomb)}))},
        {"iCCP inflating to 300 MiB", assemble(insertedBefore(good, "IDAT", {iccp("huge", bomb)}))},
    };
}

TEST(PngReadDeathTest, HostileFilesLoadInBoundedMemory)
{
    fixtures::TempDir dir;
    for (const Hostile& c : memoryCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes("hostile.png", c.bytes));
        EXPECT_LT(c.bytes.size(), std::size_t{400} << 10);
#ifndef _WIN32
        // The peak is read from /proc, which a Windows build does not have; it is refused there too.
        EXPECT_EXIT(loadInBoundedMemory("hostile.png"), testing::ExitedWithCode(0), "refused");
#endif
        EXPECT_FALSE(LoadSpriteImage("hostile.png"));
    }
}

}  // namespace
