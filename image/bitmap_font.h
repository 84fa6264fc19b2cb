#pragma once
#include <string>
#include <string_view>

#include "image/colour.h"
#include "image/sprites.h"

// A bitmap font of our own for text drawn into a picture: cells of 6 x 10 pixels, a glyph of up
// to 5 x 9 in each (capitals 7 high from the cell's second row, descenders in its last two), for
// printable ASCII, and a plain box for everything else.
constexpr int kGlyphWidth = 6;
constexpr int kGlyphHeight = 10;

// Shown for a character the font has no glyph for.
constexpr char kBoxGlyph = '\x7f';

// The glyphs of UTF-8 text, one byte per character shown: printable ASCII as itself, a whole
// UTF-8 sequence or any other byte (a control byte, one that begins no sequence) as kBoxGlyph.
std::string glyphsOf(std::string_view utf8);

// Draws glyphs (as glyphsOf gives them; any byte the font lacks as the box) from left to right,
// the first cell's top-left corner at (x, y): only the glyphs' own pixels, in `ink`; the rest of
// each cell, and anything outside the sprite, is left as it is.
void drawGlyphs(Sprite& target, int x, int y, std::string_view glyphs, Colour ink);
