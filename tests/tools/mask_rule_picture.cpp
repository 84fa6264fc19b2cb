// Draws a job's masks enlarged, side by side, as a PNG: each corner of the tile as a disc labelled
// A (red) or B (green), the points where the border crosses each edge as white rings, and each
// mixed edge from its B corner to the first crossing in yellow. The README's picture of the rule
// that makes tiles join. Usage: mask_rule_picture JOB OUT.png
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/job_file.h"
#include "image/png_write.h"
#include "synth/colour_keys.h"
#include "synth/seam_check.h"
#include "synth/sources.h"

namespace {

struct Spot {
    double x, y;
};

// Corners in edgePixels' order of naming: north-west, north-east, south-east, south-west.
enum Corner { nw, ne, se, sw };

// A canvas drawn at twice the picture's resolution and averaged down, so that discs and lines
// get smooth edges. Positions are in picture pixels.
struct Canvas {
    static constexpr int kFine = 2;
    int width, height;
    std::vector<Colour> fine;

    Canvas(int w, int h, Colour clear) : width(w), height(h), fine(static_cast<std::size_t>(w * kFine) * h * kFine, clear) {}

    // Every fine sample whose centre lies where `inside` says, painted `colour`, within a box.
    template <typename Inside>
    void fill(double left, double top, double right, double bottom, Colour colour, Inside inside)
    {
        const int x0 = std::max(0, static_cast<int>(std::floor(left * kFine)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top * kFine)));
        const int x1 = std::min(width * kFine, static_cast<int>(std::ceil(right * kFine)) + 1);
        const int y1 = std::min(height * kFine, static_cast<int>(std::ceil(bottom * kFine)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (inside(Spot{(x + 0.5) / kFine, (y + 0.5) / kFine}))
                    fine[static_cast<std::size_t>(y) * width * kFine + x] = colour;
    }

    void disc(Spot c, double radius, Colour colour)
    {
        fill(c.x - radius, c.y - radius, c.x + radius, c.y + radius, colour,
             [&](Spot p) { return std::hypot(p.x - c.x, p.y - c.y) <= radius; });
    }

    void line(Spot a, Spot b, double thickness, Colour colour)
    {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = std::max(1e-9, dx * dx + dy * dy), r = thickness / 2;
        fill(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, colour,
             [&](Spot p) {
                 const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
                 return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) <= r;
             });
    }

    Picture picture() const
    {
        Picture out{width, height, std::vector<Colour>(static_cast<std::size_t>(width) * height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::array<int, 3> sum{};
                for (int fy = 0; fy < kFine; ++fy)
                    for (int fx = 0; fx < kFine; ++fx) {
                        const Colour c = fine[static_cast<std::size_t>(y * kFine + fy) * width * kFine + x * kFine + fx];
                        for (int k = 0; k < 3; ++k) sum[k] += static_cast<int>(c >> (8 * k) & 0xFF);
                    }
                const int n = kFine * kFine;
                out.pixels[static_cast<std::size_t>(y) * width + x] = rgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
            }
        return out;
    }
};

constexpr Colour kBackground = rgb(68, 68, 68);  // the preview's clear colour
constexpr Colour kTileA = rgb(190, 62, 52), kTileB = rgb(74, 160, 64);
constexpr Colour kCornerA = rgb(235, 45, 40), kCornerB = rgb(40, 205, 50);
constexpr Colour kOutline = rgb(200, 200, 200), kMeasure = rgb(250, 210, 40);
constexpr Colour kWhite = rgb(255, 255, 255), kBlack = rgb(0, 0, 0);

// Letters for the corner labels, 5 x 7, a row a string.
constexpr std::array<const char*, 7> kLetterA = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr std::array<const char*, 7> kLetterB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};

void letter(Canvas& canvas, Spot centre, const std::array<const char*, 7>& glyph, double dot, Colour colour)
{
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (glyph[static_cast<std::size_t>(row)][col] == '#') {
                const double x = centre.x + (col - 2.5) * dot, y = centre.y + (row - 3.5) * dot;
                canvas.fill(x, y, x + dot, y + dot, colour, [&](Spot p) { return p.x < x + dot && p.y < y + dot && p.x >= x && p.y >= y; });
            }
}

// The tile's corners in its own pixel units: a square's, or a diamond's points (top, right,
// bottom, left), where the seam check's diamond has them.
std::array<Spot, 4> cornerSpots(int W, int H, bool isometric, bool lastRowEmpty)
{
    if (!isometric) return {{{0, 0}, {double(W), 0}, {double(W), double(H)}, {0, double(H)}}};
    const double middle = (H + 1 - (lastRowEmpty ? 2 : 1)) / 2.0;
    return {{{W / 2.0, middle - H / 2.0}, {double(W), middle}, {W / 2.0, middle + H / 2.0}, {0, middle}}};
}

// Each edge's two corners, in edgePixels' order.
constexpr std::array<std::array<Corner, 2>, 4> kEdgeCorners = {{{nw, ne}, {ne, se}, {sw, se}, {nw, sw}}};

// Which corners of each mask are tile B's: mask 0 the west side, mask 1 the south-west corner,
// mask 2 the north-west one.
constexpr std::array<std::array<bool, 4>, 3> kBCorners = {{{true, false, false, true}, {false, false, false, true}, {true, false, false, false}}};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: mask_rule_picture JOB OUT.png\n", stderr);
        return 2;
    }
    const Result<JobSpec> job = readJob(argv[1]);
    const Result<Sources> sources = job ? loadSources(*job) : Result<Sources>(Failure{job.error});
    if (!sources) {
        std::fprintf(stderr, "mask_rule_picture: %s\n", sources.error.c_str());
        return 1;
    }
    const int W = sources->W, H = sources->H, masks = job->isometric != 0 ? 3 : 2;
    const bool isometric = job->isometric != 0, lastRowEmpty = job->rowShift != 0;
    const int scale = std::max(1, 256 / std::max(W, H));
    const int margin = 28, panelW = W * scale + 2 * margin, panelH = H * scale + 2 * margin;
    Canvas canvas(panelW * masks, panelH, kBackground);

    const auto edges = edgePixels(W, H, isometric, lastRowEmpty);
    const auto corners = cornerSpots(W, H, isometric, lastRowEmpty);
    for (int layer = 0; layer < masks; ++layer) {
        const double left = layer * panelW + margin;
        const auto at = [&](Spot s) { return Spot{left + s.x * scale, margin + s.y * scale}; };
        const auto terrain = [&](EdgePoint p) {
            const Colour c = sources->maskStack.at(layer, p.x, p.y);
            return c == redKey ? 'A' : c == greenKey ? 'B' : char{0};
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const char t = terrain({x, y});
                if (t == 0) continue;
                const Spot p = at({double(x), double(y)});
                canvas.fill(p.x, p.y, p.x + scale, p.y + scale, t == 'A' ? kTileA : kTileB,
                            [&](Spot s) { return s.x < p.x + scale && s.y < p.y + scale; });
            }
        for (int c = 0; c < 4; ++c) canvas.line(at(corners[c]), at(corners[(c + 1) % 4]), 1.5, kOutline);

        const auto& bCorners = kBCorners[static_cast<std::size_t>(layer)];
        for (std::size_t e = 0; e < 4; ++e) {
            const auto [first, second] = kEdgeCorners[e];
            if (bCorners[first] == bCorners[second]) continue;
            // Read from the B corner: a change from one terrain to the other is a crossing, at the
            // fraction of the edge's pixels before it.
            std::vector<EdgePoint> pixels = edges[e];
            if (!bCorners[first]) std::reverse(pixels.begin(), pixels.end());
            const Spot from = corners[bCorners[first] ? first : second], to = corners[bCorners[first] ? second : first];
            std::vector<Spot> crossings;
            char last = 0;
            for (std::size_t k = 0; k < pixels.size(); ++k) {
                const char t = terrain(pixels[k]);
                if (t == 0) continue;
                if (last != 0 && t != last) {
                    const double f = double(k) / double(pixels.size());
                    crossings.push_back(at({from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)}));
                }
                last = t;
            }
            if (!crossings.empty()) canvas.line(at(from), crossings.front(), 5, kMeasure);
            for (const Spot s : crossings) {
                canvas.disc(s, 8, kBlack);
                canvas.disc(s, 6, kWhite);
                canvas.disc(s, 3.5, kBlack);
            }
        }
        for (int c = 0; c < 4; ++c) {
            const bool b = bCorners[static_cast<std::size_t>(c)];
            const Spot s = at(corners[static_cast<std::size_t>(c)]);
            canvas.disc(s, 13, kWhite);
            canvas.disc(s, 11, b ? kCornerB : kCornerA);
            letter(canvas, s, b ? kLetterB : kLetterA, 2, kBlack);
        }
    }
    return writeFileBytes(argv[2], encodePng(canvas.picture())) ? 0 : 1;
}
