#include <gtest/gtest.h>

#include <set>
#include <string>

#include "image/bitmap_font.h"
#include "image/sprites.h"
#include "tests/support/pictures.h"
#include "tests/support/picture_compare.h"

namespace {

using fixtures::makePicture;
using fixtures::spriteFrom;

constexpr Colour kInk = rgb(255, 0, 0), kPaper = rgb(0, 0, 255);

// One cell of a glyph drawn in red on blue, as '#' and '.' rows.
std::string cellOf(char glyph)
{
    Sprite sprite = spriteFrom(makePicture(kGlyphWidth, kGlyphHeight, [](int, int) { return kPaper; }));
    drawGlyphs(sprite, 0, 0, std::string(1, glyph), kInk);
    std::string rows;
    for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) rows += ReadPixel(sprite, x, y) == kInk ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(BitmapFont, TextBecomesOneGlyphACharacter)
{
    const std::string box(1, kBoxGlyph);
    const struct {
        const char* what;
        std::string utf8, glyphs;
    } cases[] = {
        {"printable ASCII as it is", " !~azAZ09'\"\\", " !~azAZ09'\"\\"},
        {"a two-byte sequence", "Zo\xC3\xAB.png", "Zo" + box + ".png"},
        {"a three-byte one", "a\xE2\x80\x94z", "a" + box + "z"},
        {"a four-byte one", "\xF0\x9F\x8C\xB1!", box + "!"},
        {"control bytes and DEL", std::string("a\tb\x01\x7F", 5), "a" + box + "b" + box + box},
        {"a NUL byte", std::string("x\0y", 3), "x" + box + "y"},
        {"a continuation byte alone", "a\x80\xBF" "b", "a" + box + box + "b"},
        {"a lead byte cut short by ASCII", "\xC3" "A", box + "A"},
        {"a lead byte cut short by the end", "ok\xE2\x80", "ok" + box + box},
        {"bytes that begin no sequence", "\xC0\xFF", box + box},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(glyphsOf(c.utf8), c.glyphs) << c.what;
}

// The cell's layout, on a glyph without symmetry: capitals seven rows high from the second row,
// the sixth column empty; and a descender in the last two rows.
TEST(BitmapFont, GlyphsSitInTheirCells)
{
    EXPECT_EQ(cellOf('F'),
              "......\n"
              "#####.\n"
              "#.....\n"
              "#.....\n"
              "####..\n"
              "#.....\n"
              "#.....\n"
              "#.....\n"
              "......\n"
              "......\n");
    EXPECT_EQ(cellOf('j'),
              "......\n"
              "...#..\n"
              "......\n"
              "..##..\n"
              "...#..\n"
              "...#..\n"
              "...#..\n"
              "...#..\n"
              "#..#..\n"
              ".##...\n");
    EXPECT_EQ(cellOf(kBoxGlyph),
              "......\n"
              "#####.\n"
              "#...#.\n"
              "#...#.\n"
              "#...#.\n"
              "#...#.\n"
              "#...#.\n"
              "#####.\n"
              "......\n"
              "......\n");
}

// Every printable character has a glyph of its own, different from every other and from the box,
// inked apart from the space, and never in the cell's last column, so neighbours never touch.
TEST(BitmapFont, EveryCharacterHasItsOwnGlyph)
{
    std::set<std::string> seen{cellOf(kBoxGlyph)};
    const std::string blank = cellOf(' ');
    EXPECT_EQ(blank.find('#'), std::string::npos);
    for (char c = '!'; c <= '~'; ++c) {
        const std::string cell = cellOf(c);
        EXPECT_NE(cell, blank) << c;
        EXPECT_TRUE(seen.insert(cell).second) << "'" << c << "' looks like another glyph";
        for (int y = 0; y < kGlyphHeight; ++y) EXPECT_EQ(cell[static_cast<std::size_t>(y * (kGlyphWidth + 1) + kGlyphWidth - 1)], '.') << c;
    }
    // A byte outside the font draws the box.
    EXPECT_EQ(cellOf('\x05'), cellOf(kBoxGlyph));
    EXPECT_EQ(cellOf('\xE9'), cellOf(kBoxGlyph));
}

// Glyphs follow each other a cell apart, only their ink is written, and what falls outside the
// sprite is cut off.
TEST(BitmapFont, DrawsOnlyInkAndClipsAtTheEdges)
{
    const Picture paper = makePicture(13, 9, [](int x, int y) { return rgb(x * 10, y * 20, 99); });
    Sprite sprite = spriteFrom(paper);
    drawGlyphs(sprite, -2, -1, "LT", kInk);
    // "L" from x = -2, "T" from x = 4, both a row up: ink at the cell pixels that are inside.
    const Picture expected = makePicture(13, 9, [&](int x, int y) {
        const int cy = y + 1;
        const bool l = (x == -2 && cy >= 1 && cy <= 7) || (cy == 7 && x >= -2 && x <= 2);
        const bool t = (cy == 1 && x >= 4 && x <= 8) || (x == 6 && cy >= 1 && cy <= 7);
        return l || t ? kInk : paper.at(x, y);
    });
    EXPECT_TRUE(samePicture(expected, SpritePicture(sprite), "font-clipped"));
    // Wholly outside: nothing changes.
    Sprite untouched = spriteFrom(paper);
    drawGlyphs(untouched, 13, 0, "W", kInk);
    drawGlyphs(untouched, 0, -10, "W", kInk);
    drawGlyphs(untouched, -6, 0, "W", kInk);
    EXPECT_TRUE(samePicture(paper, SpritePicture(untouched), "font-outside"));
}

}  // namespace
