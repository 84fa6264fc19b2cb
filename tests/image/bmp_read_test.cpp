// BMP files of every kind a tile artist's tools may write, and hostile ones: each loads with the
// right pixels or does not load at all.
#include <gtest/gtest.h>

#include <optional>

#include "image/bmp_read.h"
#include "image/image_failure.h"
#include "image/bmp_write.h"
#include "image/sprites.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/pictures.h"
#include "tests/support/picture_compare.h"

namespace {

using namespace bmp_builder;
using fixtures::makePicture;

constexpr Colour kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255),
                 kWhite = rgb(255, 255, 255), kBlack = 0, kDark = rgb(10, 20, 30);
// The 3 x 2 picture most cases hold: pure keys in the top row.
const Picture kSix = makePicture(3, 2, [](int x, int y) {
    const Colour colours[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kDark}};
    return colours[y][x];
});
// The same six colours as kSix in reading order, packed as 0xRRGGBB: entry y * 3 + x is the pixel
// at (x, y), and 0x0A141E is kDark. A colour changed in one place must change in the other, or the
// expected pictures no longer match the files.
const std::vector<std::uint32_t> kSixPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x0A141E};

// Stored value for (x, stored row) of kSix, bottom-up, as an index into kSixPalette.
std::uint32_t sixIndex(int x, int row)
{
    // Stored row 0 is the bottom row, y = 1, so it gives indices 3 to 5 and stored row 1 gives 0
    // to 2. For instance (2, 0) is index 5, the dark pixel at the bottom right.
    return static_cast<std::uint32_t>((1 - row) * 3 + x);
}
std::uint32_t sixRgb(int x, int row)
{
    return kSixPalette[sixIndex(x, row)];
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<Picture> expected;  // nothing: must not load
    std::string cause;                // what the decoder says of a file that does not load
};

// The count must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
std::vector<std::uint8_t> truncatedBy(std::vector<std::uint8_t> bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

// A 3 x 2 spec with a palette of full length, 2^bits entries. The pixel data is left to the
// caller, and so is the width when a case needs another one.
Spec paletted(int bits, std::uint32_t compression = kRgb)
{
    Spec s{.width = 3, .height = 2, .bitsPerPixel = static_cast<std::uint16_t>(bits), .compression = compression};
    s.palette = kSixPalette;
    // Entries after the six colours are filled with mid grey, a colour that no expected picture
    // holds, so an index read wrongly into that range shows up as a difference.
    s.palette.resize(std::size_t{1} << bits, 0x808080);
    if (bits == 1) s.palette = {0xFF0000, 0x00FF00};
    return s;
}

// 16-bit colours: 5 bits (6 for 565 green) scaled to 8 bits with rounding.
constexpr int scaled(int value, int most) { return (value * 255 + most / 2) / most; }

std::vector<Case> loadingCases()
{
    std::vector<Case> cases;
    auto add = [&](const char* name, const Spec& spec, const Picture& expected) {
        cases.push_back({name, build(spec), expected, ""});
    };
    Spec s{.width = 3, .height = 2};
    s.pixelData = rows(3, 2, 24, sixRgb);
    add("24 bits, 40-byte header", s, kSix);
    s.headerSize = 124;
    add("24 bits, 124-byte header", s, kSix);
    s.headerSize = 12;
    add("24 bits, core header", s, kSix);

    Spec topDown{.width = 3, .height = -2};
    topDown.pixelData = rows(3, 2, 24, [](int x, int row) { return sixRgb(x, 1 - row); });
    add("top-down rows (negative height)", topDown, kSix);

    Spec x32{.width = 3, .height = 2, .bitsPerPixel = 32};
    x32.pixelData = rows(3, 2, 32, [](int x, int row) { return sixRgb(x, row) | 0xAB000000; });
    add("32 bits, unused byte set", x32, kSix);
    Spec alpha = x32;
    alpha.headerSize = 108;
    alpha.compression = kBitfields;
    alpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    add("32 bits with an alpha mask", alpha, kSix);
    Spec reversed{.width = 3, .height = 2, .bitsPerPixel = 32, .compression = kBitfields};
    reversed.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    reversed.pixelData = rows(3, 2, 32, [](int x, int row) {
        const std::uint32_t c = sixRgb(x, row);
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16);
    });
    add("32 bits, masks after a 40-byte header, blue on top", reversed, kSix);

    // 16 bits: the pure colours stay pure; (1, 2, 3) shows the scaling.
    const Picture sixteen = makePicture(3, 2, [](int x, int y) {
        const Colour top[3] = {kRed, kGreen, kBlue};
        return y == 0 ? top[x] : x == 0 ? kWhite : x == 1 ? kBlack : 0;
    });
    auto raw16 = [](int r, int g, int b, bool is565) {
        return is565 ? static_cast<std::uint32_t>(r << 11 | g << 5 | b) : static_cast<std::uint32_t>(r << 10 | g << 5 | b);
    };
    Spec x555{.width = 3, .height = 2, .bitsPerPixel = 16};
    x555.pixelData = rows(3, 2, 16, [&](int x, int row) {
        const std::uint32_t top[3] = {raw16(31, 0, 0, false), raw16(0, 31, 0, false), raw16(0, 0, 31, false)};
        const std::uint32_t bottom[3] = {raw16(31, 31, 31, false), 0, raw16(1, 2, 3, false)};
        return row == 1 ? top[x] : bottom[x];
    });
    Picture expected555 = sixteen;
    expected555.pixels[5] = rgb(scaled(1, 31), scaled(2, 31), scaled(3, 31));
    add("16 bits 555", x555, expected555);
    Spec x565{.width = 3, .height = 2, .bitsPerPixel = 16, .compression = kBitfields};
    x565.masks = {0xF800, 0x07E0, 0x001F};
    x565.pixelData = rows(3, 2, 16, [&](int x, int row) {
        const std::uint32_t top[3] = {raw16(31, 0, 0, true), raw16(0, 63, 0, true), raw16(0, 0, 31, true)};
        const std::uint32_t bottom[3] = {raw16(31, 63, 31, true), 0, raw16(1, 2, 3, true)};
        return row == 1 ? top[x] : bottom[x];
    });
    Picture expected565 = sixteen;
    expected565.pixels[5] = rgb(scaled(1, 31), scaled(2, 63), scaled(3, 31));
    add("16 bits 565", x565, expected565);

    Spec p8 = paletted(8);
    p8.pixelData = rows(3, 2, 8, sixIndex);
    add("8 bits", p8, kSix);
    Spec p8short = p8;
    p8short.palette = kSixPalette;
    p8short.coloursUsed = 6;
    add("8 bits, six colours used", p8short, kSix);
    Spec core8 = p8;
    core8.headerSize = 12;
    add("8 bits, core header with 3-byte palette", core8, kSix);
    Spec p4 = paletted(4);
    p4.pixelData = rows(3, 2, 4, sixIndex);
    add("4 bits, odd width", p4, kSix);
    Spec p1 = paletted(1);
    p1.pixelData = rows(3, 2, 1, [](int x, int row) { return static_cast<std::uint32_t>((x + row) % 2); });
    add("1 bit", p1, makePicture(3, 2, [](int x, int y) { return (x + 1 - y) % 2 ? kGreen : kRed; }));

    // Run lengths, bottom row first: 4 x 2, top red red red green, bottom blue blue white black.
    const Picture runs = makePicture(4, 2, [](int x, int y) {
        const Colour colours[2][4] = {{kRed, kRed, kRed, kGreen}, {kBlue, kBlue, kWhite, kBlack}};
        return colours[y][x];
    });
    Spec rle8 = paletted(8, kRle8);
    rle8.width = 4;
    rle8.pixelData = {2, 2, 1, 3, 1, 4, 0, 0, 3, 0, 1, 1, 0, 1};
    add("RLE8 runs", rle8, runs);
    Spec absolute = rle8;
    absolute.pixelData = {0, 4, 2, 2, 3, 4, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0, 1};
    add("RLE8 absolute runs, padded", absolute, runs);
    Spec delta = rle8;
    delta.pixelData = {0, 2, 1, 1, 2, 0, 1, 1, 0, 1};  // skip to (1, row 1), then red red green
    add("RLE8 delta leaves black", delta,
        makePicture(4, 2, [](int x, int y) { return y == 1 ? kBlack : x == 0 ? kBlack : x < 3 ? kRed : kGreen; }));
    Spec rle4 = paletted(4, kRle4);
    rle4.width = 4;
    rle4.pixelData = {2, 0x22, 2, 0x34, 0, 0, 3, 0x00, 1, 0x11, 0, 1};
    add("RLE4 runs", rle4, runs);
    Spec rle4abs = rle4;
    rle4abs.pixelData = {0, 4, 0x22, 0x34, 0, 0, 0, 4, 0x00, 0x01, 0, 1};
    add("RLE4 absolute runs", rle4abs, runs);
    return cases;
}

std::string damaged(const std::string& what)
{
    return "a damaged BMP file: " + what;
}
std::string notRead(const std::string& what)
{
    return "a BMP file of a kind not read (" + what + ")";
}
const std::string kIndexPastPalette = damaged("a colour index past its palette");
const std::string kRunPastRow = damaged("a run past the end of its row");

std::vector<Case> refusedCases()
{
    Spec good{.width = 3, .height = 2};
    good.pixelData = rows(3, 2, 24, sixRgb);
    auto with = [&](auto change) {
        Spec s = good;
        change(s);
        return build(s);
    };
    const std::vector<std::uint8_t> valid = build(good);
    std::vector<Case> cases = {
        {"truncated header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 30), {}, kImageCutShort},
        {"truncated pixel data", truncatedBy(valid, 4), {}, kImageCutShort},
        {"width 0", with([](Spec& s) { s.width = 0; }), {}, damaged("a size of 0 x 2")},
        {"height 0", with([](Spec& s) { s.height = 0; }), {}, damaged("a size of 3 x 0")},
        {"negative width", with([](Spec& s) { s.width = -3; }), {}, damaged("a size of -3 x 2")},
        {"100000 x 100000 in a few bytes", with([](Spec& s) { s.width = s.height = 100000; }), {}, "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 100000 x 100000"},
        {"2 x 2 billion rows", with([](Spec& s) { s.height = -2147483647 - 1; }), {}, "larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 3 x 2147483648"},
        {"0 bits", with([](Spec& s) { s.bitsPerPixel = 0; }), {}, notRead("0 bits a pixel, compression 0")},
        {"7 bits", with([](Spec& s) { s.bitsPerPixel = 7; }), {}, notRead("7 bits a pixel, compression 0")},
        {"64 bits", with([](Spec& s) { s.bitsPerPixel = 64; }), {}, notRead("64 bits a pixel, compression 0")},
        {"unknown header size", with([](Spec& s) { s.headerSize = 64; }), {}, notRead("an info header of 64 bytes")},
        {"JPEG inside", with([](Spec& s) { s.compression = 4; }), {}, notRead("24 bits a pixel, compression 4")},
        {"pixel offset past the end", with([](Spec& s) { s.pixelOffset = 5000; }), {}, kImageCutShort},
        {"bit fields on 24 bits", with([](Spec& s) { s.compression = kBitfields, s.masks = {0xFF0000, 0xFF00, 0xFF}; }), {}, notRead("24 bits a pixel, compression 3")},
    };
    Spec p8 = paletted(8);
    p8.palette = {0xFF0000, 0x00FF00};
    p8.coloursUsed = 2;
    p8.pixelData = rows(3, 2, 8, sixIndex);
    cases.push_back({"index past the palette", build(p8), {}, kIndexPastPalette});
    Spec shortPalette = paletted(8);
    shortPalette.pixelData.clear();
    shortPalette.palette.resize(3);  // 256 entries claimed, the file ends after three
    cases.push_back({"palette past the end", build(shortPalette), {}, kImageCutShort});
    Spec rle8 = paletted(8, kRle8);
    rle8.width = 4;
    auto rle = [&](Spec s, std::vector<std::uint8_t> data) {
        s.pixelData = std::move(data);
        return build(s);
    };
    cases.push_back({"RLE8 run past the row", rle(rle8, {5, 1, 0, 1}), {}, kRunPastRow});
    cases.push_back({"RLE8 absolute run past the row", rle(rle8, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}), {}, kRunPastRow});
    cases.push_back({"RLE8 rows past the image", rle(rle8, {4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1}), {}, damaged("a run past the end of the image")});
    cases.push_back({"RLE8 delta past the image", rle(rle8, {0, 2, 0, 3, 0, 1}), {}, damaged("a jump past the end of the image")});
    cases.push_back({"RLE8 without an end", rle(rle8, {4, 1}), {}, kImageCutShort});
    cases.push_back({"RLE8 index past the palette", rle([&] { Spec s = rle8; s.palette.resize(2); s.coloursUsed = 2; return s; }(),
                                                        {4, 7, 0, 1}), {}, kIndexPastPalette});
    Spec huge = rle8;
    huge.width = huge.height = 8000;  // 64 million pixels claimed in a few bytes of runs
    cases.push_back({"RLE8 that could not hold its size", rle(huge, {0, 1}), {}, kImageCutShort});
    Spec rle4 = paletted(4, kRle4);
    rle4.width = 4;
    cases.push_back({"RLE4 run past the row", rle(rle4, {6, 0x11, 0, 1}), {}, kRunPastRow});
    cases.push_back({"RLE4 absolute run truncated", rle(rle4, {0, 8, 0x11}), {}, kImageCutShort});
    cases.push_back({"RLE on top-down rows", rle([&] { Spec s = rle8; s.height = -2; return s; }(), {4, 1, 0, 1}), {}, damaged("run-length rows stored top-down")});
    return cases;
}

TEST(BmpRead, EveryKindLoadsItsColours)
{
    fixtures::TempDir dir;
    for (const Case& c : loadingCases()) {
        ASSERT_TRUE(writeFileBytes("image.bmp", c.bytes));
        const Result<Sprite> sprite = LoadSpriteImage("image.bmp");
        ASSERT_TRUE(sprite) << c.name;
        EXPECT_TRUE(samePicture(*c.expected, SpritePicture(*sprite), "bmp-read")) << c.name;
    }
}

TEST(BmpRead, HostileFilesDoNotLoad)
{
    fixtures::TempDir dir;
    for (const Case& c : refusedCases()) {
        ASSERT_TRUE(writeFileBytes("image.bmp", c.bytes));
        EXPECT_FALSE(LoadSpriteImage("image.bmp")) << c.name;
        // What it says comes from the decoder, read or in pieces alike.
        EXPECT_EQ(LoadSpriteImage("image.bmp").error, c.cause) << c.name;
        EXPECT_EQ(decodeBmp(c.bytes.data(), c.bytes.size()).error, c.cause) << c.name;
        // Every shorter piece of a refused file is refused too, and none crashes the decoder.
        for (std::size_t size = 0; size < c.bytes.size(); ++size)
            EXPECT_FALSE(decodeBmp(c.bytes.data(), size)) << c.name << ", first " << size << " bytes";
    }
}

}  // namespace

// 24-bit rows of every width around the four pixels a row is read and written at a time, and
// pixels whose top byte is set: read as the rows the builder stores, and written as those
// same bytes, padding zero, from the top byte's pixels too.
TEST(BmpRead, TwentyFourBitRowsOfEveryWidthReadAndWriteTheirBytes)
{
    for (const int W : {1, 2, 3, 4, 5, 7, 8, 9, 13}) {
        const int H = 3;
        const auto rgbAt = [](int x, int y) { return static_cast<std::uint32_t>((x * 19 + 1) << 16 | (y * 37 + 2) << 8 | (x * y + 3)); };
        Spec s{.width = W, .height = H, .bitsPerPixel = 24};
        s.pixelData = rows(W, H, 24, [&](int x, int row) { return rgbAt(x, H - 1 - row); });
        const std::vector<std::uint8_t> file = build(s);
        const Result<DecodedImage> decoded = decodeBmp(file.data(), file.size());
        ASSERT_TRUE(decoded) << "width " << W;
        std::vector<std::uint32_t> expected, withTopByte;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                expected.push_back(rgbAt(x, y));
                withTopByte.push_back(rgbAt(x, y) | 0xA5000000u);
            }
        EXPECT_EQ(std::vector<std::uint32_t>(decoded->pixels.begin(), decoded->pixels.end()), expected) << "width " << W;
        for (const auto* pixels : {&expected, &withTopByte}) {
            const std::vector<std::uint8_t> written = encodeBmp24(W, H, pixels->data());
            ASSERT_EQ(written.size(), kBmp24Headers + s.pixelData.size()) << "width " << W;
            EXPECT_TRUE(std::equal(s.pixelData.begin(), s.pixelData.end(), written.begin() + kBmp24Headers))
                << "width " << W << (pixels == &withTopByte ? ", top byte set" : "");
        }
    }
}

namespace {

// Reads the bytes of `file` from `from` on, as a file's reader does: all that is asked unless
// the bytes end first.
FileBytesReader readerOf(const std::vector<std::uint8_t>& file, std::size_t from)
{
    // The file is held by reference and must outlive the reader, while the position is the
    // reader's own and advances with each call. It must start within the file, or file.size() - at
    // would wrap. At the end fewer bytes than asked come back, down to 0.
    return [&file, at = from](std::uint8_t* to, std::size_t count) mutable {
        const std::size_t n = std::min(count, file.size() - at);
        std::copy_n(file.data() + at, n, to);
        at += n;
        return n;
    };
}

Result<DecodedImage> inPieces(const std::vector<std::uint8_t>& file, std::size_t size, std::size_t first)
{
    first = std::min(first, file.size());
    return decodeBmpInPieces(size, std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(first)),
                             readerOf(file, first));
}

}  // namespace

// Files of every uncompressed kind, big enough that their rows come in pieces after the first,
// with first pieces that end in the headers, inside a row, on a row's end and past the rows:
// the same pixels as the whole file decoded at once, and nothing when the file ends early.
TEST(BmpRead, FilesReadInPiecesDecodeAsWholeFiles)
{
    const auto value = [](int x, int row) { return static_cast<std::uint32_t>(x * 2654435761u ^ row * 40503u); };
    const auto spec = [&](int width, int height, int bits) {
        Spec s{.width = width, .height = height, .bitsPerPixel = static_cast<std::uint16_t>(bits)};
        if (bits <= 8) {
            for (std::uint32_t i = 0; i < (1u << bits); ++i) s.palette.push_back((i * 0x010305u) & 0xFFFFFF);
            s.pixelData = rows(width, height < 0 ? -height : height, bits, [&](int x, int row) { return value(x, row) % (1u << bits); });
        } else {
            s.pixelData = rows(width, height < 0 ? -height : height, bits, value);
        }
        return s;
    };
    Spec gap = spec(300, 40, 24);
    gap.pixelData.insert(gap.pixelData.begin(), 5000, 0xEE);  // a gap between the headers and the pixels,
    gap.pixelOffset = 54 + 5000;                               // read past
    Spec masked = spec(200, 30, 32);
    masked.compression = kBitfields;
    masked.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
    Spec rle = paletted(8, kRle8);
    rle.width = 4;
    rle.height = 1000;
    for (int row = 0; row < 1000; ++row) rle.pixelData.insert(rle.pixelData.end(), {2, 1, 2, static_cast<std::uint8_t>(row % 5), 0, 0});
    rle.pixelData.insert(rle.pixelData.end(), {0, 1});
    const struct {
        const char* name;
        Spec spec;
    } cases[] = {
        {"24 bits, bottom-up", spec(333, 70, 24)},
        {"24 bits, top-down", spec(333, -70, 24)},
        {"24 bits, rows longer than the first piece", spec(3000, 5, 24)},
        {"32 bits with masks", masked},
        {"16 bits", spec(501, 40, 16)},
        {"8 bits", spec(777, 30, 8)},
        {"4 bits", spec(999, 30, 4)},
        {"1 bit", spec(2001, 40, 1)},
        {"a gap before the pixels", gap},
        {"run lengths, read whole", rle},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> file = build(c.spec);
        const Result<DecodedImage> whole = decodeBmp(file.data(), file.size());
        ASSERT_TRUE(whole) << c.name;
        ASSERT_GT(file.size(), kBmpHeadBytes + 1001) << c.name;
        for (const std::size_t first : {std::size_t{100}, kBmpHeadBytes, kBmpHeadBytes + 1001, file.size() - 7, file.size()}) {
            const Result<DecodedImage> read = inPieces(file, file.size(), first);
            ASSERT_TRUE(read) << c.name << ", first piece " << first;
            EXPECT_EQ(read->width, whole->width) << c.name;
            EXPECT_EQ(read->height, whole->height) << c.name;
            EXPECT_TRUE(read->pixels == whole->pixels) << c.name << ", first piece " << first;
            // A file that ends before the size it had when opened (cut meanwhile) gives nothing.
            const std::vector<std::uint8_t> cut(file.begin(), file.end() - 3);
            EXPECT_FALSE(inPieces(cut, file.size(), first)) << c.name << ", cut, first piece " << first;
        }
    }
}

// A file whose headers promise more rows than its size holds is refused before any row is read.
TEST(BmpRead, PiecesOfAFileTooShortForItsRowsAreRefused)
{
    Spec s{.width = 1000, .height = 10};
    s.pixelData = rows(1000, 10, 24, [](int x, int) { return static_cast<std::uint32_t>(x); });
    std::vector<std::uint8_t> file = build(s);
    file.resize(file.size() - 1);
    std::size_t asked = 0;
    const FileBytesReader counting = [&](std::uint8_t*, std::size_t count) {
        asked += count;
        return std::size_t{0};
    };
    const Result<DecodedImage> refused =
        decodeBmpInPieces(file.size(), std::vector<std::uint8_t>(file.begin(), file.begin() + kBmpHeadBytes), counting);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, kImageCutShort);
    EXPECT_EQ(asked, 0u);
    // A file cut while it is read (a save under way): the reader comes up short, and that is the
    // cause, not a guess made afterwards from the file as it is then.
    file.push_back(0);
    const Result<DecodedImage> cut =
        decodeBmpInPieces(file.size(), std::vector<std::uint8_t>(file.begin(), file.begin() + kBmpHeadBytes), counting);
    EXPECT_FALSE(cut);
    EXPECT_EQ(cut.error, kImageCutShort);
    EXPECT_GT(asked, 0u);
}
