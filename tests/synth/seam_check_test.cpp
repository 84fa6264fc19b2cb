// The seam check: the edges it reads and the origins of their pixels; masks moved off the
// crossing are named with the tiles where they meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "image/pixel_format.h"
#include "synth/colour_keys.h"
#include "synth/corner_cells.h"
#include "synth/generated_masks.h"
#include "synth/seam_check.h"
#include "synth/sources.h"
#include "synth/transition_set.h"
#include "tests/synth/drawn_shapes.h"

namespace {

// A diamond's edge pixels as the header defines them, found pixel by pixel over the whole tile:
// each pixel inside with one outside beside it across a side (above or to the right for the
// north side, and so on), a row at a time from the top, along the row toward the side's second
// corner.
std::array<std::vector<EdgePoint>, 4> diamondEdgesPixelByPixel(int W, int H, bool lastRowEmpty)
{
    const std::int64_t w = W, h = H, top = lastRowEmpty ? 2 : 1;
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && std::llabs((2 * x + 1 - w) * h) + std::llabs((2 * y + top - h) * w) < w * h;
    };
    std::array<std::vector<EdgePoint>, 4> edges;  // north, east, south, west
    for (int y = 0; y < H; ++y) {
        const std::size_t rowStart[4] = {edges[0].size(), edges[1].size(), edges[2].size(), edges[3].size()};
        for (int x = 0; x < W; ++x) {
            if (!inside(x, y)) continue;
            const bool right = 2 * x + 1 >= W, left = 2 * x + 1 <= W, upper = 2 * y + top <= H, lower = 2 * y + top >= H;
            const bool up = !inside(x, y - 1), down = !inside(x, y + 1), toLeft = !inside(x - 1, y), toRight = !inside(x + 1, y);
            if (right && upper && (toRight || up)) edges[0].push_back({x, y});
            if (right && lower && (toRight || down)) edges[1].push_back({x, y});
            if (left && lower && (toLeft || down)) edges[2].push_back({x, y});
            if (left && upper && (toLeft || up)) edges[3].push_back({x, y});
        }
        for (const int e : {1, 3}) std::reverse(edges[e].begin() + static_cast<std::ptrdiff_t>(rowStart[e]), edges[e].end());
    }
    return edges;
}

// The seam check reads a diamond's edges from their rows' ends only: the same pixels, in the same
// order, as a look at every pixel finds, on wide, tall, odd, coprime and one-pixel sizes.
TEST(SeamCheck, DiamondEdgesAreEveryPixelBesideTheOutside)
{
    const struct {
        int W, H;
    } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {8, 3}, {64, 32}, {32, 64}, {65, 33}, {97, 31}, {31, 97}, {100, 100}};
    for (const auto& size : sizes)
        for (const bool lastRowEmpty : {false, true}) {
            const auto expected = diamondEdgesPixelByPixel(size.W, size.H, lastRowEmpty);
            const auto found = edgePixels(size.W, size.H, true, lastRowEmpty);
            for (std::size_t e = 0; e < 4; ++e) {
                ASSERT_EQ(found[e].size(), expected[e].size()) << size.W << " x " << size.H << ", side " << e << (lastRowEmpty ? ", last row empty" : "");
                for (std::size_t k = 0; k < found[e].size(); ++k)
                    ASSERT_TRUE(found[e][k].x == expected[e][k].x && found[e][k].y == expected[e][k].y)
                        << size.W << " x " << size.H << ", side " << e << ", pixel " << k << (lastRowEmpty ? ", last row empty" : "");
            }
        }
}

}  // namespace

namespace {

// The check reads tiles a pixel at a time: the same origins as the tiles built whole, for both
// shapes, with and without the row shift and blend, on odd sizes and masks without symmetry.
TEST(SeamCheck, PixelOriginsAreTheBuiltTilesOrigins)
{
    const struct {
        int W, H;
        std::int32_t isometric, rowShift;
        bool blend;
    } cases[] = {{5, 5, 0, 0, false}, {6, 6, 0, 0, false}, {9, 4, 1, 0, false}, {9, 4, 1, 1, false}, {16, 8, 1, 1, false},
                 {5, 5, 0, 0, true},  {9, 4, 1, 1, true}};
    for (const auto& c : cases) {
        JobSpec job;
        job.isometric = c.isometric;
        job.rowShift = c.rowShift;
        job.blend = c.blend;
        Sources s;
        s.W = c.W;
        s.H = c.H;
        s.gridA.allocate(c.W, c.H);
        s.gridB.allocate(c.W, c.H);
        for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
            s.maskStack.layers[static_cast<std::size_t>(layer)].allocate(c.W, c.H);
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x) {
                    // With blend, mixes of red and green too, with either the larger share.
                    const int n = (x * 7 + y * 3 + layer * 5 + x * y) % (c.blend ? 7 : 5);
                    s.maskStack.at(layer, x, y) = n < 2 ? redKey : n < 4 ? greenKey : n == 5 ? rgb(128, 127, 0) : n == 6 ? rgb(100, 155, 0) : rgb(1, 2, 3);
                }
        }
        const Result<TransitionSet> origins = transitionOrigins(job, s);
        ASSERT_TRUE(origins) << origins.error;
        for (std::size_t tile = 0; tile < 12; ++tile)
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    ASSERT_EQ(pixelFromColour(tileOriginAt(job, s, tile, x, y)), (*origins)[tile].row(y)[x])
                        << c.W << " x " << c.H << (c.blend ? " blend" : "") << " tile " << tile << " at " << x << ", " << y;
    }
}

}  // namespace

namespace {

using drawn_shapes::Shape;

// Sources of W x H that hold what the seam check reads: tile A's shape and the masks, each
// mask's colour at (x, y) from `mask(layer, x, y)`.
Sources drawnSources(const Shape& shape, const std::function<Colour(int layer, int x, int y)>& mask)
{
    Sources s;
    s.W = shape.W;
    s.H = shape.H;
    s.gridA.allocate(s.W, s.H);
    s.gridB.allocate(s.W, s.H);
    s.thereA = s.thereB = shape.there();
    for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
        s.maskStack.layers[static_cast<std::size_t>(layer)].allocate(s.W, s.H);
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) s.maskStack.at(layer, x, y) = mask(layer, x, y);
    }
    return s;
}

// A shape's sides found pixel by pixel over the whole tile: each pixel inside with one outside
// beside it across a side (above or to the right for the north side, and so on), on that side's
// part of the tile as the shape's four points divide it; a row at a time from the top, along the
// row toward the side's second corner.
std::array<std::vector<EdgePoint>, 4> shapeEdgesPixelByPixel(const Shape& shape, const Footprint& f)
{
    std::array<std::vector<EdgePoint>, 4> edges;  // north, east, south, west
    for (int y = 0; y < shape.H; ++y) {
        const std::size_t rowStart[4] = {edges[0].size(), edges[1].size(), edges[2].size(), edges[3].size()};
        for (int x = 0; x < shape.W; ++x) {
            if (!shape.covers(x, y)) continue;
            const bool up = !shape.covers(x, y - 1), down = !shape.covers(x, y + 1);
            const bool toLeft = !shape.covers(x - 1, y), toRight = !shape.covers(x + 1, y);
            if (2 * x >= f.topPoint.x2 && 2 * y <= f.rightPoint.y2 && (toRight || up)) edges[0].push_back({x, y});
            if (2 * x >= f.bottomPoint.x2 && 2 * y >= f.rightPoint.y2 && (toRight || down)) edges[1].push_back({x, y});
            if (2 * x <= f.bottomPoint.x2 && 2 * y >= f.leftPoint.y2 && (toLeft || down)) edges[2].push_back({x, y});
            if (2 * x <= f.topPoint.x2 && 2 * y <= f.leftPoint.y2 && (toLeft || up)) edges[3].push_back({x, y});
        }
        for (const int e : {1, 3}) std::reverse(edges[e].begin() + static_cast<std::ptrdiff_t>(rowStart[e]), edges[e].end());
    }
    return edges;
}

bool samePoint(EdgePoint a, EdgePoint b)
{
    return a.x == b.x && a.y == b.y;
}

// A diamond's sides follow its own shape, wherever its points are: the same pixels as a look at
// every pixel finds, and each side runs from one of its points to the next; two sides share the
// pixel of a point, and end each on its own side of a point that lies between two pixels. On
// diamonds centred on a column, and on one with no symmetry at all.
TEST(SeamCheck, DiamondSidesFollowTheTilesOwnShape)
{
    const struct {
        const char* name;
        Shape shape;
        // North from the top point to the right one, east on to the bottom one; south from the
        // left point to the bottom one, west from the top one down to the left one.
        std::array<std::array<EdgePoint, 2>, 4> ends;
    } cases[] = {
        {"16 x 8 centred on a column", drawn_shapes::gameDiamond(16, 8), {{{{{8, 0}, {15, 4}}}, {{{15, 4}, {8, 7}}}, {{{1, 4}, {8, 7}}}, {{{8, 0}, {1, 4}}}}}},
        {"96 x 48 centred on a column", drawn_shapes::gameDiamond(96, 48),
         {{{{{48, 0}, {95, 24}}}, {{{95, 24}, {48, 47}}}, {{{1, 24}, {48, 47}}}, {{{48, 0}, {1, 24}}}}}},
        // Its left and right points lie between rows 3 and 4.
        {"13 x 7, one pixel at the top and three at the bottom", drawn_shapes::oddDiamond(),
         {{{{{6, 0}, {11, 3}}}, {{{11, 4}, {6, 6}}}, {{{1, 4}, {6, 6}}}, {{{6, 0}, {1, 3}}}}}},
        // Its bottom point lies between columns 3 and 4.
        {"11 x 6 lopsided", {11, 6, {{7, 7}, {5, 8}, {2, 9}, {0, 10}, {1, 7}, {3, 4}}},
         {{{{{7, 0}, {10, 3}}}, {{{10, 3}, {4, 5}}}, {{{0, 3}, {3, 5}}}, {{{7, 0}, {0, 3}}}}}},
    };
    for (const auto& c : cases) {
        const Footprint f = footprintOf(c.shape.there(), c.shape.W, c.shape.H);
        const auto found = edgePixels(f, true);
        const auto expected = shapeEdgesPixelByPixel(c.shape, f);
        for (std::size_t e = 0; e < 4; ++e) {
            ASSERT_EQ(found[e].size(), expected[e].size()) << c.name << ", side " << e;
            for (std::size_t k = 0; k < found[e].size(); ++k)
                ASSERT_TRUE(samePoint(found[e][k], expected[e][k])) << c.name << ", side " << e << ", pixel " << k;
            const EdgePoint first = found[e].front(), last = found[e].back();
            EXPECT_TRUE(samePoint(first, c.ends[e][0])) << c.name << ", side " << e << " starts at " << first.x << ", " << first.y;
            EXPECT_TRUE(samePoint(last, c.ends[e][1])) << c.name << ", side " << e << " ends at " << last.x << ", " << last.y;
        }
    }
}

// The check reads the shape's own sides: a red pixel of mask 0 on the upper left side of a
// diamond centred on a column, inside the diamond centred between two columns that the tile
// size alone would give, puts tile A on tile 00's side that meets tile B.
TEST(SeamCheck, TheSeamsAreReadAlongTheTilesShape)
{
    const Shape shape = drawn_shapes::gameDiamond(16, 8);
    for (const bool fault : {false, true}) {
        const Sources s = drawnSources(shape, [&](int, int x, int y) {
            if (!shape.covers(x, y)) return Colour{0};
            return fault && x == 7 && y == 1 ? redKey : greenKey;
        });
        JobSpec job;
        job.isometric = 1;
        const std::vector<Seam> seams = checkSeams(job, s);
        // Tile B's lower right side against tile 00's upper left one, all tile B there.
        const auto seam = std::find_if(seams.begin(), seams.end(), [](const Seam& x) { return x.cell == kTileBCell && x.neighbour == 0 && !x.south; });
        ASSERT_NE(seam, seams.end());
        EXPECT_EQ(seam->mismatches, fault ? 1 : 0);
        EXPECT_EQ(seam->unavoidable, 0);
    }
}

// A side of an odd number of pixels has a middle pixel that the tiles with the terrains
// exchanged take from the other tile: one mismatch a mixed seam may have, none where the side's
// two corners are of one kind. Diamonds of the whole height and odd squares have such sides;
// even squares, diamonds that leave their last row empty and those centred on a column do not.
TEST(SeamCheck, OnlyAMixedSideOfAnOddLengthHasAMismatchNoMasksAvoid)
{
    const auto square = [](int size) { return Shape{size, size, std::vector<std::pair<int, int>>(static_cast<std::size_t>(size), {0, size - 1})}; };
    const struct {
        const char* name;
        EdgePixels edges;
        int unavoidable;
    } cases[] = {
        {"square 63 x 63", edgePixels(footprintOf(square(63).there(), 63, 63), false), 1},
        {"square 64 x 64", edgePixels(footprintOf(square(64).there(), 64, 64), false), 0},
        {"diamond 64 x 32 of the whole height", edgePixels(64, 32, true, false), 1},
        {"diamond 64 x 32, the last row empty", edgePixels(64, 32, true, true), 0},
        {"diamond 13 x 7 of the whole height", edgePixels(13, 7, true, false), 1},
        {"diamond 96 x 48 centred on a column", edgePixels(footprintOf(drawn_shapes::gameDiamond(96, 48).there(), 96, 48), true), 0},
        {"diamond 13 x 7 centred on a column", edgePixels(footprintOf(drawn_shapes::oddDiamond().there(), 13, 7), true), 0},
    };
    for (const auto& c : cases) {
        // Tile 01's east side runs between a corner of tile B and one of tile A, tile 00's
        // between two of tile A; south, tile 00's between B and A, tile 02's between two of B.
        EXPECT_EQ(unavoidableMismatches(c.edges, {.cell = 1, .neighbour = 0, .south = false}), c.unavoidable) << c.name;
        EXPECT_EQ(unavoidableMismatches(c.edges, {.cell = 0, .neighbour = 0, .south = true}), c.unavoidable) << c.name;
        EXPECT_EQ(unavoidableMismatches(c.edges, {.cell = 0, .neighbour = 0, .south = false}), 0) << c.name;
        EXPECT_EQ(unavoidableMismatches(c.edges, {.cell = 2, .neighbour = 0, .south = true}), 0) << c.name;
    }
}

// The starter masks of an odd square join by the check, their one middle pixel a side allowed;
// a pixel of tile B on a side of tile A's corners is still a seam.
TEST(SeamCheck, OddSquaresStarterMasksJoinAndAStrayPixelDoesNot)
{
    const Shape square{63, 63, std::vector<std::pair<int, int>>(63, {0, 62})};
    std::array<std::vector<Colour>, 2> starter;
    for (int layer = 0; layer < 2; ++layer)
        starter[static_cast<std::size_t>(layer)] = generatedMaskColours({}, layer, ownFootprint(63, 63, false), false);
    for (const bool stray : {false, true}) {
        // Tile 00's east side is between two corners of tile A.
        const Sources s = drawnSources(square, [&](int layer, int x, int y) {
            if (layer == 2) return redKey;
            return stray && layer == 0 && x == 62 && y == 40 ? greenKey : starter[static_cast<std::size_t>(layer)][static_cast<std::size_t>(y * 63 + x)];
        });
        const JobSpec job;
        int beyond = 0;
        for (const Seam& seam : checkSeams(job, s)) beyond = std::max(beyond, seam.mismatches - seam.unavoidable);
        EXPECT_EQ(beyond, stray ? 2 : 0);
        // Tile 03 is tile 00 turned half round: its west side, which meets tile 00's east one,
        // has the stray pixel 22 pixels from the top where tile 00's has it 40.
        EXPECT_EQ(seamWarning(job, s), stray ? "tiles do not join: mask 0 crosses the east edge 2 times where mask 0 crosses it 2 times (tiles 00 and 03)" : "");
    }
}

}  // namespace
