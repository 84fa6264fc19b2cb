#pragma once
#include <string>
#include <vector>

#include "image/colour.h"
#include "image/sprites.h"

// The warnings and errors the window title names, drawn whole across the top of the window, so
// that a title cut short by the window manager hides none of them.

constexpr Colour kStripBackground = rgb(24, 24, 28);
constexpr Colour kStripText = rgb(240, 240, 232);
// Window pixels between the strip's edges and its text, and from one text line to the next.
constexpr int kStripPaddingX = 4;
constexpr int kStripPaddingY = 3;
constexpr int kStripLineHeight = 11;

// The lines the strip shows: each message from a line of its own, each of its line breaks (LF,
// CR LF or CR) a new line, every line wrapped at spaces to at most `columns` characters (as the
// font counts them, a UTF-8 sequence one); the spaces at a wrap are dropped, and a word longer
// than a line is cut. Lines come back as glyphsOf gives them. Empty messages give nothing.
std::vector<std::string> wrapMessages(const std::vector<std::string>& messages, int columns);

// The strip's height in a window of that width; 0 without messages.
int messageStripHeight(const std::vector<std::string>& messages, int windowWidth);

// Draws the strip over the window's top rows, the window's whole width: the messages wrapped to
// it, light on dark, in window pixels whatever the view. Nothing without messages.
void drawMessageStrip(Sprite& window, const std::vector<std::string>& messages);
