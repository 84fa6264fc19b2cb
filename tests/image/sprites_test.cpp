/*
 * Checks that pixels survive the trip from memory to a BMP or PNG file and back into a sprite, and
 * that pixel access and drawing stay inside their bounds. The file tests build a picture, encode
 * it, write it in a temporary folder, load it with LoadSpriteImage and compare the result with
 * what went in. Damaged and unusual files are mainly made by patching or cutting the encoder's own
 * output, so they rely on the byte offsets that the BMP header test pins down. A load gives a
 * Result that tests false on failure and then carries the cause in its error text. The tests share
 * only constants and small helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "image/bmp_write.h"
#include "image/drawing_area.h"
#include "image/png_write.h"
#include "image/sprites.h"
#include "tests/support/pictures.h"
#include "tests/support/picture_compare.h"

namespace {

using fixtures::makePicture;
using fixtures::spriteFrom;
using fixtures::TempDir;

constexpr Colour kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255);

// An "F" in red on blue: no symmetry, and a red/blue swap shows.
Picture letterF(int width, int height)
{
    // At 5 x 3 the rows are blue and four reds, then blue, red and three blues, then blue, two
    // reds and two blues. A mirrored, flipped or shifted result therefore differs from the source.
    return makePicture(width, height, [](int x, int y) {
        const bool stroke = x == 1 || (y == 0 && x >= 1) || (y == 2 && x >= 1 && x <= 2);
        return stroke ? kRed : kBlue;
    });
}

// Reads a little-endian number by starting at its highest byte and shifting down to the lowest: 36
// 00 00 00 in hex gives 54. At most 4 bytes fit the result, and the caller must make sure that at
// + bytes stays within the vector, since the index is not checked.
std::uint32_t field(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

TEST(BmpWrite, HeaderFieldsAndRowsForOddAndEvenWidths)
{
    // Width 5 needs padding and width 4 does not: 15 colour bytes round up to a 16-byte row, while
    // 12 stay 12. The whole files come to 102 and 78 bytes.
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{4, 2}}) {
        const Picture picture = letterF(width, height);
        const std::vector<std::uint8_t> b = encodeBmp24(picture);
        const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
        // This has to end the test on a mismatch, because the reads below index the vector by the
        // expected size and would run past a shorter one.
        ASSERT_EQ(b.size(), 54 + rowBytes * height);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(field(b, 2, 4), b.size());  // file size
        EXPECT_EQ(field(b, 6, 4), 0u);         // reserved
        EXPECT_EQ(field(b, 10, 4), 54u);       // pixel offset: no colour table
        EXPECT_EQ(field(b, 14, 4), 40u);       // info header size
        EXPECT_EQ(field(b, 18, 4), static_cast<std::uint32_t>(width));
        EXPECT_EQ(field(b, 22, 4), static_cast<std::uint32_t>(height));  // positive: bottom-up
        EXPECT_EQ(field(b, 26, 2), 1u);
        EXPECT_EQ(field(b, 28, 2), 24u);
        EXPECT_EQ(field(b, 30, 4), 0u);   // uncompressed
        EXPECT_EQ(field(b, 38, 4), 0u);   // resolution
        EXPECT_EQ(field(b, 42, 4), 0u);
        EXPECT_EQ(field(b, 46, 4), 0u);   // colours used
        for (int y = 0; y < height; ++y) {
            // For height 3 the picture's top row starts at 54 + 16 * 2 = 86, and its bottom row at
            // 54.
            const std::size_t row = 54 + rowBytes * (height - 1 - y);  // last row first
            for (int x = 0; x < width; ++x) {
                const Colour c = picture.at(x, y);
                // A Colour keeps red in its lowest byte and blue in bits 16 to 23, the reverse of
                // the byte order in the file.
                EXPECT_EQ(b[row + 3 * x], (c >> 16) & 0xFF);  // blue, green, red
                EXPECT_EQ(b[row + 3 * x + 1], (c >> 8) & 0xFF);
                EXPECT_EQ(b[row + 3 * x + 2], c & 0xFF);
            }
            for (std::size_t pad = width * 3; pad < rowBytes; ++pad) EXPECT_EQ(b[row + pad], 0);
        }
    }
}

TEST(Sprites, SavedFileLoadsBackWithTheSamePixels)
{
    TempDir dir;
    const Picture picture = letterF(5, 3);
    ASSERT_TRUE(writeFileBytes("f.bmp", encodeBmp24(picture)));
    EXPECT_EQ(fixtures::readFile("f.bmp").size(), 54u + 16 * 3);
    const Result<Sprite> loaded = LoadSpriteImage("f.bmp");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 5);
    EXPECT_EQ(loaded->height, 3);
    EXPECT_TRUE(samePicture(picture, SpritePicture(*loaded), "saved-f"));
}

// Files longer than the piece a file is first read in: a BMP's rows decoded as the rest comes,
// a PNG read whole after its first piece. Both load the pixels they were written with.
TEST(Sprites, FilesLongerThanTheirFirstPieceLoadWhole)
{
    TempDir dir;
    // 300 pixels make 900 bytes a row with no padding, so the BMP is 90054 bytes, above the 65536
    // checked below.
    const int W = 300, H = 100;
    Sprite noise{W, H, {}};
    noise.pixels.resize(static_cast<std::size_t>(W) * H);
    std::uint32_t state = 12345;
    // Noise hardly compresses, which keeps the PNG above the size checked below; a plain picture
    // would shrink under it. The fixed seed repeats the same pixels each run, and the shift leaves
    // the top byte zero, as the comparison after loading expects.
    for (std::uint32_t& pixel : noise.pixels) pixel = (state = state * 1664525u + 1013904223u) >> 8;
    ASSERT_TRUE(writeFileBytes("noise.bmp", encodeBmp24(W, H, noise.pixels.data())));
    std::vector<std::uint8_t> png;
    const auto rows = [&](int first, int count, std::uint32_t* to) {
        // The PNG rows get a top byte of 0xFF, while the loaded pixels are compared with the noise
        // where it is zero, so the loader must not hand that byte on.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count) * W; ++i)
            to[i] = 0xFF000000u | noise.pixels[static_cast<std::size_t>(first) * W + i];
    };
    ASSERT_TRUE(writePng(W, H, rows, [&](const std::uint8_t* piece, std::size_t count) {
        png.insert(png.end(), piece, piece + count);
        return true;
    }));
    ASSERT_TRUE(writeFileBytes("noise.png", png));
    for (const char* name : {"noise.bmp", "noise.png"}) {
        ASSERT_GT(fixtures::readFile(name).size(), std::size_t{64} << 10) << name;
        const Result<Sprite> loaded = LoadSpriteImage(name);
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->width, W) << name;
        EXPECT_EQ(loaded->height, H) << name;
        EXPECT_TRUE(loaded->pixels == noise.pixels) << name;
    }
}

TEST(Sprites, PixelAccessNeverLeavesTheImage)
{
    std::optional<Sprite> made = CreateSprite(3, 2);
    ASSERT_TRUE(made);
    Sprite& sprite = *made;
    EXPECT_EQ(ReadPixel(Sprite{}, 0, 0), kInvalidColour);  // an empty sprite has no pixels
    EXPECT_EQ(ReadPixel(sprite, 2, 1), 0u);                 // created black
    // One position just past each side. In row-by-row storage an unchecked write at (3, 0) would
    // land on (0, 1), which is why the whole picture is counted at the end.
    for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        WritePixel(sprite, x, y, kRed);
        EXPECT_EQ(ReadPixel(sprite, x, y), kInvalidColour);
    }
    WritePixel(sprite, 2, 1, kBlue);
    EXPECT_EQ(ReadPixel(sprite, 2, 1), kBlue);
    // A row read gives what ReadPixel gives, past the right edge and outside the rows too.
    for (int y = -1; y <= 2; ++y) {
        // Five entries for a sprite 3 wide: the last two must come back as kInvalidColour, as must
        // all five for rows -1 and 2.
        Colour row[5];
        ReadPixelRow(sprite, y, 5, row);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(row[x], ReadPixel(sprite, x, y)) << x << ", " << y;
    }
    const Picture after = SpritePicture(sprite);
    EXPECT_EQ(std::count(after.pixels.begin(), after.pixels.end(), kBlue), 1);
    // One blue and five black make up all 6 pixels, so none of the red writes outside left a
    // trace.
    EXPECT_EQ(std::count(after.pixels.begin(), after.pixels.end(), 0u), 5);
}

TEST(Sprites, HandlesAndSizes)
{
    EXPECT_FALSE(CreateSprite(0, 5));
    EXPECT_FALSE(CreateSprite(5, -1));
    // The product is 10000000000, which would wrap to 1410065408 in 32 bits and look like a
    // plausible size.
    EXPECT_FALSE(CreateSprite(100000, 100000));
    EXPECT_FALSE(SpriteExists(Sprite{}));
    EXPECT_TRUE(SpriteExists(*CreateSprite(1, 1)));
}

// Starts from a valid 1 x 1 file and changes only the width, height and bit depth, so a refusal
// comes from those fields. The pixel data stays that of one pixel whatever size is claimed, and
// memcpy relies on the host being little-endian like the file.
std::vector<std::uint8_t> header(std::int32_t width, std::int32_t height, int bitsPerPixel)
{
    std::vector<std::uint8_t> b = encodeBmp24(makePicture(1, 1, [](int, int) { return 0u; }));
    std::memcpy(&b[18], &width, 4);
    std::memcpy(&b[22], &height, 4);
    b[28] = static_cast<std::uint8_t>(bitsPerPixel);
    return b;
}

TEST(Sprites, BadFilesDoNotLoad)
{
    TempDir dir;
    std::vector<std::uint8_t> truncated = encodeBmp24(letterF(5, 3));
    // Leaves 97 of 102 bytes: the header still promises three full rows, but the last one stored
    // has 11 of its 16.
    truncated.resize(truncated.size() - 5);
    const std::vector<std::uint8_t> cases[] = {
        {},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        truncated,
        header(100000, 100000, 24),
        header(0, 1, 24),
        header(1, 0, 24),
        header(-1, 1, 24),
        header(1, 1, 7),
    };
    int n = 0;
    for (const auto& bytes : cases) {
        // The number is the place in the list, so a failure on bad2.bmp means the truncated file.
        // A negative width is refused, unlike a negative height, which marks a top-down file.
        const std::string path = "bad" + std::to_string(n++) + ".bmp";
        writeFileBytes(path, bytes);
        EXPECT_FALSE(LoadSpriteImage(path)) << path;
    }
    EXPECT_FALSE(LoadSpriteImage("missing.bmp"));
    EXPECT_FALSE(LoadSpriteImage(dir.path));
}

// A file that cannot be opened for reading says why, as opening it found: the cause line under
// "can't load '...'!".
TEST(Sprites, AFileThatCannotBeOpenedSaysWhy)
{
    TempDir dir;
    std::filesystem::create_directory("folder.bmp");
    fixtures::writeFile("empty.bmp", "");
    fixtures::writeFile("plain", "not a folder");
    // The causes are compared as whole strings, so changing the loader's wording means changing it
    // here. The name with a trailing space matches no file either, yet the space must be reported
    // as the more useful cause.
    std::vector<std::pair<const char*, std::string>> cases = {
        {"missing.bmp", "no such file"},
        {"missing.bmp ", "the name ends in spaces"},
        {"", "the name is empty"},
        {"folder.bmp", "a folder, not an image file"},
        {"empty.bmp", "an empty file"},
        {"plain/tile.bmp", "no such file"},  // a path through a plain file names nothing
    };
#ifndef _WIN32
    // A name that cannot be opened, to root too: the system's words.
    std::filesystem::create_symlink("loop.bmp", "loop.bmp");
    // The link points to itself, so following it never reaches a file and opening fails with ELOOP
    // whatever the user's rights.
    cases.push_back({"loop.bmp", "not readable: " + std::generic_category().message(ELOOP)});
#endif
    for (const auto& [path, cause] : cases) {
        const Result<Sprite> loaded = LoadSpriteImage(path);
        EXPECT_FALSE(loaded) << "'" << path << "'";
        EXPECT_EQ(loaded.error, cause) << "'" << path << "'";
    }
}

TEST(Sprites, TopDownFileLoadsTheRightWayUp)
{
    TempDir dir;
    const Picture picture = letterF(5, 3);
    std::vector<std::uint8_t> b = encodeBmp24(picture);
    // Store the rows top row first and say so with a negative height.
    const std::size_t rowBytes = 16;
    std::vector<std::uint8_t> flipped(b.begin(), b.begin() + 54);
    // The encoder stored the picture's top row last, at bytes 86 to 101, so copying from row 2
    // down to row 0 puts it first.
    for (int row = 2; row >= 0; --row)
        flipped.insert(flipped.end(), b.begin() + 54 + row * rowBytes, b.begin() + 54 + (row + 1) * rowBytes);
    const std::int32_t negative = -3;
    std::memcpy(&flipped[22], &negative, 4);
    writeFileBytes("topdown.bmp", flipped);
    const Result<Sprite> sprite = LoadSpriteImage("topdown.bmp");
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(samePicture(picture, SpritePicture(*sprite), "topdown"));
}

TEST(DrawingArea, OpaqueAndKeyedBlitsClipAtTheEdges)
{
    std::optional<DrawingArea> area = OpenDrawingArea(6, 4);
    ASSERT_TRUE(area);
    EXPECT_TRUE(samePicture(makePicture(6, 4, [](int, int) { return 0u; }), CaptureDrawingArea(*area), "opened"));
    // The grey differs from black, the colour the keyed blit skips, so a skipped pixel can be told
    // from one drawn black.
    ClearDrawingArea(*area, rgb(68, 68, 68));
    // 3 x 2: red, black, blue / blue, red, black
    const Picture small = makePicture(3, 2, [](int x, int y) { return (x + y) % 3 == 0 ? kRed : (x + y) % 3 == 1 ? 0u : kBlue; });
    const Sprite sprite = spriteFrom(small);
    BlitSprite(*area, sprite, -1, -1);     // only its bottom-right 2 x 1 lands, at (0, 0)
    BlitSpriteKeyed(*area, sprite, 4, 2);  // its right column is clipped off
    BlitSprite(*area, sprite, 100, 100);   // wholly outside
    BlitSprite(*area, Sprite{}, 0, 0);     // an empty sprite
    const Picture expected = makePicture(6, 4, [&](int x, int y) -> Colour {
        // Drawing at (-1, -1) shifts the source by one: (0, 0) shows small's (1, 1), blue, and (1,
        // 0) shows its (2, 1), red.
        if (y == 0 && x < 2) return small.at(x + 1, 1);
        if (x >= 4 && y >= 2) {
            const Colour c = small.at(x - 4, y - 2);
            // Black lets the grey through: (4, 2) turns red and (5, 3) blue, while (5, 2) and (4,
            // 3) stay grey.
            return c == 0 ? rgb(68, 68, 68) : c;
        }
        return rgb(68, 68, 68);
    });
    EXPECT_TRUE(samePicture(expected, CaptureDrawingArea(*area), "blits"));
}

}  // namespace
