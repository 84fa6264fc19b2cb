#include "preview/message_strip.h"

#include <algorithm>

#include "image/bitmap_font.h"

namespace {

// Text columns in a window of that width: at least one, so that a narrow window still shows
// everything, a character a line.
int columnsFor(int windowWidth)
{
    return std::max(1, (windowWidth - 2 * kStripPaddingX) / kGlyphWidth);
}

// One line of glyphs wrapped onto `lines`.
void wrapLine(const std::string& glyphs, std::size_t columns, std::vector<std::string>& lines)
{
    std::size_t at = 0;
    do {
        std::size_t end = std::min(at + columns, glyphs.size());
        if (end < glyphs.size() && glyphs[end] != ' ') {
            // Back to the last space after some text of the line, unless the word fills it all.
            const std::size_t space = glyphs.rfind(' ', end);
            if (space != std::string::npos && space > at && glyphs.find_first_not_of(' ', at) < space) end = space;
        }
        std::size_t last = end;
        while (last > at && glyphs[last - 1] == ' ') --last;
        lines.push_back(glyphs.substr(at, last - at));
        at = end;
        while (at < glyphs.size() && glyphs[at] == ' ') ++at;
    } while (at < glyphs.size());
}

int heightOf(const std::vector<std::string>& lines)
{
    return lines.empty() ? 0 : 2 * kStripPaddingY + static_cast<int>(lines.size()) * kStripLineHeight;
}

}  // namespace

std::vector<std::string> wrapMessages(const std::vector<std::string>& messages, int columns)
{
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> lines;
    for (const std::string& message : messages) {
        // An empty message gives no line, and a line break at the very end starts none.
        for (std::size_t at = 0; at < message.size();) {
            const std::size_t end = std::min(message.find_first_of("\r\n", at), message.size());
            wrapLine(glyphsOf(std::string_view(message).substr(at, end - at)), width, lines);
            at = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    return lines;
}

int messageStripHeight(const std::vector<std::string>& messages, int windowWidth)
{
    return heightOf(wrapMessages(messages, columnsFor(windowWidth)));
}

void drawMessageStrip(Sprite& window, const std::vector<std::string>& messages)
{
    const std::vector<std::string> lines = wrapMessages(messages, columnsFor(window.width));
    const int height = std::min(window.height, heightOf(lines));
    for (int y = 0; y < height; ++y) std::fill_n(window.row(y), window.width, pixelFromColour(kStripBackground));
    int y = kStripPaddingY;
    for (const std::string& line : lines) {
        drawGlyphs(window, kStripPaddingX, y, line, kStripText);
        y += kStripLineHeight;
    }
}
