/*
 * Builds the pictures the frame tests compare with what was presented. A painter starts from a
 * plain background and copies sprites onto it one pixel at a time, first the panel's tiles, masks
 * and twelve transition cells, then the 16 x 16 map, so later sprites cover earlier ones. The
 * message strip is a separate step applied to a finished picture, and its text and its height come
 * from one shared message list. The job builders at the end supply tiles and masks with black
 * pixels, so keyed and unkeyed copying give different results.
 */
#include "tests/preview/frame_reference.h"

#include <cmath>

#include "preview/message_strip.h"
#include "synth/sample_map_cells.h"
#include "tests/synth/synth_pictures.h"

namespace frame_reference {

using fixtures::makePicture;

Canvas::Canvas(Colour background, int left, int top, int width, int height)
    : picture(makePicture(width, height, [=](int, int) { return background; })), left(left), top(top)
{
}

// Positions are in plane coordinates; subtracting left and top turns them into picture
// coordinates. With left = 100, a sprite at x0 = 90 loses its first ten columns.
void Canvas::blit(const Sprite& sprite, int x0, int y0, bool keyed)
{
    const Picture source = SpritePicture(sprite);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const int px = x0 + x - left, py = y0 + y - top;
            const Colour c = source.at(x, y);
            // The bounds test must come before the write, because a negative px would otherwise
            // land in the row above. Black is skipped only when keyed, leaving what was painted
            // earlier.
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height || (keyed && c == 0)) continue;
            picture.pixels[static_cast<std::size_t>(py) * picture.width + px] = c;
        }
}

Picture expectedFrame(const LoadedJob& shown, Colour background, int left, int top, int width, int height)
{
    const Sources& s = shown.sources;
    const int W = s.W, H = s.H;
    const bool isometric = shown.job.isometric != 0;
    Canvas canvas(background, left, top, width, height);
    canvas.blit(s.tileA, W - 16, H + 4, false);
    canvas.blit(s.tileB, W - 16, 2 * H + 8, false);
    canvas.blit(s.maskSprite[0], 2 * W - 2, H + 4, false);
    canvas.blit(s.maskSprite[1], 2 * W - 2, 2 * H + 8, false);
    if (isometric) canvas.blit(s.maskSprite[2], 2 * W - 2, 3 * H + 12, false);
    // Four cells to a row, starting at column 3 and row 1: with W = H = 32, cell 5 goes to (144,
    // 72).
    for (int n = 0; n < 12; ++n)
        canvas.blit(shown.cells[n], (3 + n % 4) * (W + 4), (1 + n / 4) * (H + 4), false);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Codes -1 and -2 stand for the two plain tiles; other codes index the transition
            // cells.
            const int code = SampleMap[16 * r + c];
            const Sprite& sprite = code == -1 ? s.tileA : code == -2 ? s.tileB : shown.cells[code];
            if (isometric)
                canvas.blit(sprite, 250 + (c - r) * (W / 2), 4 * (H + 4) + (c + r) * (H / 2), true);
            else
                canvas.blit(sprite, 20 + c * (W - 1), 25 + (r + 4) * (H - 1), true);
        }
    return canvas.picture;
}

namespace {

// Tile B with black pixels, which the panel draws and the map leaves out.
Picture speckledB(int w, int h)
{
    const Picture b = synth_pictures::tileB(w, h);
    return makePicture(w, h, [&](int x, int y) { return (x * 3 + y) % 7 == 0 ? 0u : b.at(x, y); });
}

}  // namespace

namespace {

// The messages the window shows for the loaded job, after the failures.
std::vector<std::string> stripMessages(const LoadedJob& shown, const std::vector<std::string>& failures)
{
    // Failures come first and without the "warning: " prefix; the order decides the strip's
    // layout.
    std::vector<std::string> warnings = failures;
    for (const std::string& warning : shown.sources.warnings) warnings.push_back("warning: " + warning);
    if (const std::string seams = loadedSeamWarning(shown); !seams.empty()) warnings.push_back("warning: " + seams);
    return warnings;
}

}  // namespace

int warningStripHeight(const LoadedJob& shown, int windowWidth)
{
    return messageStripHeight(stripMessages(shown, {}), windowWidth);
}

Picture withWarningStrip(const Picture& window, const LoadedJob& shown, const std::vector<std::string>& failures)
{
    const std::vector<std::string> warnings = stripMessages(shown, failures);
    Sprite sprite = fixtures::spriteFrom(window);
    drawMessageStrip(sprite, warnings);
    return SpritePicture(sprite);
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
            // Pixel centres are scaled to -1..1 on both axes, so the diamond is |a| + |b| <= 1 at
            // any size. In 64 x 32, pixel (16, 16) gives s = -0.45 and t = 0.52: green in masks 0
            // and 1, red in mask 2.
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

}  // namespace frame_reference
