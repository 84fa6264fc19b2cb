#include <gtest/gtest.h>

#include "app/job_file.h"
#include "image/drawing_area.h"
#include "image/sprites.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/sample_map_cells.h"
#include "synth/sources.h"
#include "synth/transition_set.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using fixtures::TempDir;

// The reference painter: a 1000 x 700 picture and plain per-pixel blits with clipping.
struct Canvas {
    Picture picture;
    explicit Canvas(Colour background) : picture(makePicture(1000, 700, [=](int, int) { return background; })) {}
    void blit(const Sprite& sprite, int left, int top, bool keyed)
    {
        const Picture source = SpritePicture(sprite);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x) {
                const int px = left + x, py = top + y;
                const Colour c = source.at(x, y);
                if (px < 0 || py < 0 || px >= 1000 || py >= 700 || (keyed && c == 0)) continue;
                picture.pixels[static_cast<std::size_t>(py) * 1000 + px] = c;
            }
    }
};

// The frame as the panel table and the map placement describe it, painted over background.
Picture expectedFrame(const LoadedJob& shown, Colour background)
{
    const Sources& s = shown.sources;
    const int W = s.W, H = s.H;
    const bool isometric = shown.job.isometric != 0;
    Canvas canvas(background);
    canvas.blit(s.tileA, W - 16, H + 4, false);
    canvas.blit(s.tileB, W - 16, 2 * H + 8, false);
    canvas.blit(s.maskSprite[0], 2 * W - 2, H + 4, false);
    canvas.blit(s.maskSprite[1], 2 * W - 2, 2 * H + 8, false);
    if (isometric) canvas.blit(s.maskSprite[2], 2 * W - 2, 3 * H + 12, false);
    for (int n = 0; n < 12; ++n)
        canvas.blit(shown.tiles[n], (3 + n % 4) * (W + 4), (1 + n / 4) * (H + 4), false);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int code = SampleMap[16 * r + c];
            const Sprite& sprite = code == -1 ? s.tileA : code == -2 ? s.tileB : shown.tiles[code];
            if (isometric)
                canvas.blit(sprite, 250 + (c - r) * (W / 2), 4 * (H + 4) + (c + r) * (H / 2), true);
            else
                canvas.blit(sprite, 20 + c * (W - 1), 25 + (r + 4) * (H - 1), true);
        }
    return canvas.picture;
}

// Tile B with black pixels, which the panel draws and the map leaves out.
Picture speckledB(int w, int h)
{
    const Picture b = synth_pictures::tileB(w, h);
    return makePicture(w, h, [&](int x, int y) { return (x * 3 + y) % 7 == 0 ? 0u : b.at(x, y); });
}

fixtures::TileJob squareJob(int size)
{
    const auto mask = [&](auto greenAt) {
        return makePicture(size, size, [&](int x, int y) { return greenAt(x, y) ? greenKey : redKey; });
    };
    return {.tileA = synth_pictures::tileA(size, size), .tileB = speckledB(size, size),
            .masks = {mask([&](int x, int) { return x < size / 2; }),
                      mask([&](int x, int y) { return x < size / 2 && y >= size / 2; }), {}}};
}

fixtures::TileJob isometricJob(int W, int H)
{
    // Masks that leave the corners outside the diamond black, so they are see-through.
    const auto mask = [&](int corner) {
        return makePicture(W, H, [&](int x, int y) {
            const double a = (x + 0.5) / W * 2 - 1, b = (y + 0.5) / H * 2 - 1;
            if (std::abs(a) + std::abs(b) > 1) return Colour{0};
            const double s = a + b, t = b - a;
            const bool green = corner == 0 ? s < 0 : corner == 1 ? (s < 0 && t > 0) : (s < 0 && t < 0);
            return green ? greenKey : redKey;
        });
    };
    return {.tileA = synth_pictures::tileA(W, H), .tileB = speckledB(W, H), .masks = {mask(0), mask(1), mask(2)},
            .isometric = 1, .rowShift = 1};
}

LoadedJob runTwoFrames(const fixtures::TileJob& job)
{
    scripted::reset();
    LoadedJob shown = fixtures::loadTileJob(job);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames({{}, {}});
    runFrameLoop(*area, shown, {});
    return shown;
}

TEST(Frames, OpenPreviewMakesTheWindowAndABlackArea)
{
    scripted::reset();
    const Result<DrawingArea> area = openPreview();
    ASSERT_TRUE(area);
    const scripted::WindowRecord& window = scripted::window();
    EXPECT_TRUE(window.created);
    // Every space counts: the end-to-end tests find the window by this exact title.
    EXPECT_EQ(window.title, "quiltforge      |  esc.quit  |  f2.save   |");
    EXPECT_EQ(window.x * 10000 + window.y, 30 * 10000 + 30);
    EXPECT_EQ(window.innerWidth * 10000 + window.innerHeight, 1000 * 10000 + 700);
    EXPECT_EQ(window.style, 0xCF0000u);
    EXPECT_TRUE(samePicture(Canvas(0).picture, CaptureDrawingArea(*area), "opened"));
}

TEST(Frames, PanelAndMapPixelForPixel)
{
    TempDir dir;
    const struct {
        const char* name;
        fixtures::TileJob job;
    } cases[] = {
        {"square32", squareJob(32)},
        {"iso64x32", isometricJob(64, 32)},
        {"square8", squareJob(8)},  // tile A and B at x = -8, clipped
        {"iso33x17", isometricJob(33, 17)},
    };
    for (const auto& c : cases) {
        const LoadedJob shown = runTwoFrames(c.job);
        // Two scripted frames, then the close request that ends the loop in a third, which has
        // nothing new to show.
        ASSERT_EQ(scripted::frameCount(), 2u) << c.name;
        const auto& frames = scripted::presentedFrames();
        EXPECT_TRUE(samePicture(expectedFrame(shown, 0), frames[0], std::string(c.name) + "-first")) << c.name;
        EXPECT_TRUE(samePicture(expectedFrame(shown, kClearColour), frames[1], std::string(c.name) + "-second"))
            << c.name;
    }
}

// The corners as numbers, apart from the reference painter, and the one-pixel overlap of
// neighbouring square cells: the cell to the right is drawn last, so its first column covers
// the last column of the cell before it.
TEST(Frames, SquareMapCornersAndOverlapLandWhereTheLayoutSays)
{
    TempDir dir;
    const LoadedJob shown = runTwoFrames(squareJob(32));
    const Picture& frame = scripted::presentedFrames()[1];
    // Map cell (0, 0) is tile A at (20, 149); cell (15, 15) ends at (516, 645).
    EXPECT_EQ(frame.at(20, 149), shown.sources.gridA.at(0, 0));
    EXPECT_EQ(frame.at(20 + 15 * 31 + 31, 25 + 19 * 31 + 31), shown.sources.gridA.at(31, 31));
    EXPECT_EQ(frame.at(517, 400), kClearColour);

    const auto cellSprite = [&](int code) -> const Sprite& {
        return code == -1 ? shown.sources.tileA : code == -2 ? shown.sources.tileB : shown.tiles[code];
    };
    const Sprite& left = cellSprite(SampleMap[0]);
    const Sprite& right = cellSprite(SampleMap[1]);
    int rowsChecked = 0;
    // The last row is covered in turn by the cell below.
    for (int y = 0; y < 31; ++y) {
        const Colour covering = ReadPixel(right, 0, y);
        if (covering == 0 || covering == ReadPixel(left, 31, y)) continue;  // keyed out, or the same
        EXPECT_EQ(frame.at(20 + 31, 149 + y), covering) << "row " << y;
        ++rowsChecked;
    }
    EXPECT_GT(rowsChecked, 0) << "the fixture shows no overlap";
}

}  // namespace
