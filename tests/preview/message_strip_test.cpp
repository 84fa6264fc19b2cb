// The messages of the title drawn whole in the window: the wrapping, and the strip over the
// frames the loop presents.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/bitmap_font.h"
#include "preview/frame_loop.h"
#include "preview/message_strip.h"
#include "preview/preview_window.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

// The job without black pixels in tile B, which the map would show as holes and the check warn
// of: no message of its own.
fixtures::TileJob withCleanTileB(fixtures::TileJob job)
{
    job.tileB = synth_pictures::tileB(job.tileB.width, job.tileB.height);
    return job;
}

using scripted::FrameInput;
using Lines = std::vector<std::string>;

TEST(MessageStrip, MessagesWrapAtSpacesToTheWidth)
{
    const std::string box(1, kBoxGlyph);
    const struct {
        const char* what;
        Lines messages;
        int columns;
        Lines lines;
    } cases[] = {
        {"one short message", {"can't load 'a.bmp'!"}, 40, {"can't load 'a.bmp'!"}},
        {"exactly the width", {"abc defg"}, 8, {"abc defg"}},
        {"one past it: wrapped at the last space", {"abc defgh"}, 8, {"abc", "defgh"}},
        {"the spaces at a wrap are dropped, those inside a line kept", {"ab  cd   ef  gh"}, 6, {"ab  cd", "ef  gh"}},
        {"a space right at the width", {"abcd efgh"}, 4, {"abcd", "efgh"}},
        {"spaces before the first word count, and wrap no empty line", {"  abcdefgh"}, 4, {"  ab", "cdef", "gh"}},
        {"a word longer than a line is cut", {"see /a/very/long/path here"}, 6, {"see", "/a/ver", "y/long", "/path", "here"}},
        {"each message from a line of its own", {"first", "warning: second"}, 40, {"first", "warning: second"}},
        {"line breaks of every kind", {"one\r\ntwo\nthree\rfour"}, 40, {"one", "two", "three", "four"}},
        {"an empty line inside is kept, a break at the end adds none", {"a\n\nb\r\n"}, 40, {"a", "", "b"}},
        {"a UTF-8 sequence takes one column", {"Zo\xC3\xAB Zo\xC3\xAB"}, 7, {"Zo" + box + " Zo" + box}},
        {"empty messages give nothing", {"", ""}, 40, {}},
        {"one column", {"ab c"}, 1, {"a", "b", "c"}},
        {"no room at all still shows everything", {"ab"}, 0, {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapMessages(c.messages, c.columns), c.lines) << c.what;
}

struct StripRun {
    LoadedJob shown;
    Picture last;
};

// The frames on a square job whose tiles join (no warnings of its own), with F2's save hook
// failing with `saveFailure` (or saving when it is empty).
StripRun runFrames(const std::vector<FrameInput>& frames, const std::string& saveFailure)
{
    scripted::reset();
    StripRun run{fixtures::loadTileJob(withCleanTileB(frame_reference::squareJob(32))), {}};
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    runFrameLoop(*area, run.shown, {.save = [&](const LoadedJob&) { return saveFailure; }, .reload = nullptr});
    run.last = scripted::presentedFrames().back();
    return run;
}

// The rows of the picture from the top in which every pixel is the strip's background or its text.
int stripRows(const Picture& p)
{
    int y = 0;
    for (; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) != kStripBackground && p.at(x, y) != kStripText) return y;
    return y;
}

Picture rowsFrom(const Picture& p, int top, int bottom)
{
    Picture part{p.width, bottom - top, {}};
    part.pixels.assign(p.pixels.begin() + static_cast<std::ptrdiff_t>(top) * p.width,
                       p.pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * p.width);
    return part;
}

const std::vector<FrameInput> kF2 = {{}, {}, {{kScanF2}}, {}, {}};

// A message shows on a strip over the top of the window, the whole width; below it the frame is
// as it is without one, and the title says it too.
TEST(MessageStrip, AMessageLiesOverTheTopOfTheFrame)
{
    fixtures::TempDir dir;
    const std::string reason = "'grass' is a file, not a folder";
    const StripRun run = runFrames(kF2, reason);
    ASSERT_TRUE(run.shown.sources.warnings.empty());
    ASSERT_TRUE(loadedSeamWarning(run.shown).empty());
    EXPECT_EQ(scripted::window().title, previewTitle(reason));
    const Picture plain = frame_reference::expectedFrame(run.shown, kClearColour);
    // One line: the padding above and below it and one line's height.
    const int height = 2 * kStripPaddingY + kStripLineHeight;
    EXPECT_EQ(stripRows(run.last), height);
    EXPECT_TRUE(samePicture(rowsFrom(plain, height, 700), rowsFrom(run.last, height, 700), "strip-rest"));
    const Picture strip = rowsFrom(run.last, 0, height);
    const auto inked = std::count(strip.pixels.begin(), strip.pixels.end(), kStripText);
    EXPECT_GT(inked, 100);
    // The text starts at the left padding and runs no further than the message's length.
    const int textEnd = kStripPaddingX + static_cast<int>(reason.size()) * kGlyphWidth;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 1000; ++x) {
            if (x < kStripPaddingX || x >= textEnd || y < kStripPaddingY || y >= height - kStripPaddingY) {
                ASSERT_EQ(strip.at(x, y), kStripBackground) << x << ", " << y;
            }
        }
    // It is the text the font draws, a character a cell.
    Sprite expected = fixtures::spriteFrom(fixtures::makePicture(1000, height, [](int, int) { return kStripBackground; }));
    drawGlyphs(expected, kStripPaddingX, kStripPaddingY, reason, kStripText);
    EXPECT_TRUE(samePicture(SpritePicture(expected), strip, "strip-text"));
}

// Long text wraps onto as many lines as the window's width needs, and a window too small for
// the whole strip shows its top part.
TEST(MessageStrip, LongTextWrapsToTheWindowWidth)
{
    fixtures::TempDir dir;
    // Eleven words of four letters: a 1000-pixel window holds 166 columns, one of 200 pixels 32,
    // so six words a line (29 columns), and two lines.
    std::string reason;
    for (int n = 0; n < 11; ++n) reason += (n ? " " : "") + std::string(4, static_cast<char>('a' + n));
    const struct {
        int width, lines;
    } cases[] = {{1000, 1}, {200, 2}, {110, 4}};
    for (const auto& c : cases) {
        std::vector<FrameInput> frames = kF2;
        frames[0].clientSize = {c.width, 300};
        const StripRun run = runFrames(frames, reason);
        EXPECT_EQ(stripRows(run.last), 2 * kStripPaddingY + c.lines * kStripLineHeight) << c.width;
        EXPECT_EQ(messageStripHeight({reason}, c.width), 2 * kStripPaddingY + c.lines * kStripLineHeight) << c.width;
    }
    std::vector<FrameInput> tiny = kF2;
    tiny[0].clientSize = {30, 20};
    EXPECT_EQ(stripRows(runFrames(tiny, reason).last), 20);
}

// The strip is in window pixels: zoomed and scrolled, it is the same strip; once a save works it
// goes, and the frame is the one without it.
TEST(MessageStrip, TheStripKeepsItsSizeAtEveryViewAndGoesWithItsReason)
{
    fixtures::TempDir dir;
    const std::string reason = "file- or directory-error while saving.\r\nnothing saved.";
    const int height = 2 * kStripPaddingY + 2 * kStripLineHeight;
    const Picture oneToOne = rowsFrom(runFrames(kF2, reason).last, 0, height);
    std::vector<FrameInput> moved = kF2;
    for (const int key : {kScanEquals, kScanEquals, kScanDown, kScanRight}) {
        moved.push_back({{key}});
        moved.push_back({});
    }
    const StripRun zoomed = runFrames(moved, reason);
    EXPECT_EQ(stripRows(zoomed.last), height);
    EXPECT_TRUE(samePicture(oneToOne, rowsFrom(zoomed.last, 0, height), "strip-zoomed"));

    // F2 fails, then works.
    scripted::reset();
    StripRun run{fixtures::loadTileJob(withCleanTileB(frame_reference::squareJob(32))), {}};
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames({{}, {}, {{kScanF2}}, {}, {}, {{kScanF2}}, {}, {}});
    int saves = 0;
    const auto failOnce = [&](const LoadedJob&) { return ++saves == 1 ? reason : std::string{}; };
    runFrameLoop(*area, run.shown, {.save = failOnce, .reload = nullptr});
    const auto& frames = scripted::presentedFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(stripRows(frames[2]), height);
    EXPECT_TRUE(samePicture(frame_reference::expectedFrame(run.shown, kClearColour), frames[3], "strip-gone"));
}

}  // namespace

namespace {

// A canvas that cannot be had says so in the title and on the strip, instead of an empty frame
// without a word; the next canvas that is drawn takes the message away. The first frame is drawn
// on black, the second on the clear colour: a canvas for each.
TEST(MessageStrip, ACanvasWithoutMemorySaysSo)
{
    fixtures::TempDir dir;
    scripted::reset();
    LoadedJob shown = fixtures::loadTileJob(withCleanTileB(frame_reference::squareJob(32)));
    const std::string message = canvasMemoryMessage(canvasExtent(shown));
    EXPECT_EQ(message, "not enough memory for the picture of 1000 x 700 pixels: nothing is shown");
    for (const int refused : {1, 3}) {
        scripted::reset();
        Result<DrawingArea> area = openPreview();
        scripted::queueFrames({{}, {}, {}});
        int asked = 0;
        const CanvasAreaMaker refusing = [&](int width, int height) -> std::optional<DrawingArea> {
            if (++asked <= refused) return std::nullopt;
            return OpenDrawingArea(width, height);
        };
        runFrameLoop(*area, shown, {.save = nullptr, .reload = nullptr, .openCanvas = refusing});
        const std::vector<std::string>& titles = scripted::titlesSet();
        ASSERT_FALSE(titles.empty()) << refused;
        EXPECT_NE(std::find(titles.begin(), titles.end(), previewTitle(message)), titles.end()) << refused;
        const Picture last = scripted::presentedFrames().back();
        if (refused == 1) {
            // The second frame's canvas was had: the plain title and frame again.
            EXPECT_EQ(titles.back(), previewTitle("")) << refused;
            EXPECT_TRUE(samePicture(frame_reference::expectedFrame(shown, kClearColour), last, "canvas-back"));
        } else {
            EXPECT_EQ(titles.back(), previewTitle(message)) << refused;
            EXPECT_EQ(stripRows(last), 2 * kStripPaddingY + kStripLineHeight) << "the message on the strip";
        }
    }
}

}  // namespace
