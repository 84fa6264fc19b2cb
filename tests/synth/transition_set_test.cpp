#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/sprites.h"
#include "synth/transition_set.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

using namespace synth_pictures;
using fixtures::makePicture;

// Which base tile each quarter shows: NW, NE, SW, SE.
constexpr const char* kQuarters[12] = {"BABA", "BBAA", "AABB", "ABAB", "AABA", "ABAA",
                                       "BAAA", "AAAB", "BBAB", "BABB", "ABBB", "BBBA"};

// Diamond coordinates of a pixel: s runs from the west edge (-1) to the east edge, t from the
// north edge (-1) to the south edge; both are 0 on the lines between the quarters.
struct Diamond {
    double s, t;
    bool inside;
};
Diamond diamondAt(int x, int y, int W, int H)
{
    const double a = (x + 0.5) / W * 2 - 1, b = (y + 0.5) / H * 2 - 1;
    return {a + b, b - a, std::abs(a) + std::abs(b) < 1};
}

// Quarter index 0 NW, 1 NE, 2 SW, 3 SE, or -1 on a border between quarters.
int squareQuarter(int x, int y, int W, int H)
{
    return (y < H / 2 ? 0 : 2) + (x < W / 2 ? 0 : 1);
}
int diamondQuarter(int x, int y, int W, int H)
{
    const Diamond d = diamondAt(x, y, W, H);
    if (!d.inside || std::abs(d.s) < 0.2 || std::abs(d.t) < 0.2) return -1;
    return (d.t < 0 ? 0 : 2) + (d.s < 0 ? 0 : 1);
}

// Masks drawn as the recipes expect: green where tile B belongs.
fixtures::TileJob squareJob(int size, std::int32_t rowShift)
{
    const auto mask = [&](auto greenAt) {
        return makePicture(size, size, [&](int x, int y) { return greenAt(x, y) ? greenKey : redKey; });
    };
    return {.tileA = tileA(size, size), .tileB = tileB(size, size),
            .masks = {mask([&](int x, int) { return x < size / 2; }),
                      mask([&](int x, int y) { return x < size / 2 && y >= size / 2; }), {}},
            .rowShift = rowShift};
}
fixtures::TileJob isometricJob(int W, int H, std::int32_t rowShift)
{
    const auto mask = [&](auto greenAt) {
        return makePicture(W, H, [&](int x, int y) { return greenAt(diamondAt(x, y, W, H)) ? greenKey : redKey; });
    };
    return {.tileA = tileA(W, H), .tileB = tileB(W, H),
            .masks = {mask([](Diamond d) { return d.s < 0; }),
                      mask([](Diamond d) { return d.s < 0 && d.t > 0; }),
                      mask([](Diamond d) { return d.s < 0 && d.t < 0; })},
            .isometric = 1, .rowShift = rowShift};
}

std::array<Picture, 12> builtTiles(const fixtures::TileJob& job)
{
    const LoadedJob loaded = fixtures::loadTileJob(job);
    std::array<Picture, 12> tiles;
    for (std::size_t n = 0; n < 12; ++n) tiles[n] = SpritePicture(loaded.cells[n]);
    return tiles;
}

void expectQuarters(const std::array<Picture, 12>& tiles, int (*quarterOf)(int, int, int, int))
{
    for (std::size_t n = 0; n < 12; ++n) {
        const Picture& tile = tiles[n];
        int checked[4] = {};
        for (int y = 0; y < tile.height; ++y)
            for (int x = 0; x < tile.width; ++x) {
                const int q = quarterOf(x, y, tile.width, tile.height);
                if (q < 0) continue;
                ++checked[q];
                ASSERT_EQ(origin(tile.at(x, y)), kQuarters[n][q]) << "tile " << n << " at " << x << ", " << y;
            }
        for (const int count : checked) EXPECT_GT(count, 0) << "tile " << n;
    }
}

TEST(TransitionSet, SquareTilesShowTheirQuartersAndAreTurnsOfThree)
{
    const std::array<Picture, 12> tiles = builtTiles(squareJob(8, 0));
    for (const Picture& tile : tiles) EXPECT_EQ(tile.width * 100 + tile.height, 808);
    expectQuarters(tiles, squareQuarter);
    EXPECT_TRUE(samePicture(turned(tiles[0], 2), tiles[3], "tile3"));
    EXPECT_TRUE(samePicture(turned(tiles[0], 3), tiles[2], "tile2"));
    EXPECT_TRUE(samePicture(turned(tiles[4], 1), tiles[6], "tile6"));
    EXPECT_TRUE(samePicture(turned(tiles[8], 3), tiles[11], "tile11"));
    // The row shift does nothing to square tiles.
    const std::array<Picture, 12> shifted = builtTiles(squareJob(8, 1));
    for (std::size_t n = 0; n < 12; ++n) EXPECT_TRUE(samePicture(tiles[n], shifted[n], "square-shift"));
}

TEST(TransitionSet, IsometricTilesShowTheirQuartersAndOnlyFourAreWrapped)
{
    const std::array<Picture, 12> tiles = builtTiles(isometricJob(16, 8, 0));
    expectQuarters(tiles, diamondQuarter);
    EXPECT_TRUE(samePicture(mirrored(tiles[0], true, true), tiles[3], "tile3-mirror"));
    const std::array<Picture, 12> shifted = builtTiles(isometricJob(16, 8, 1));
    for (std::size_t n = 0; n < 12; ++n) {
        const bool wrapped = n == 2 || n == 3 || n == 7 || n == 11;
        EXPECT_TRUE(samePicture(wrapped ? wrappedUp(tiles[n]) : tiles[n], shifted[n], "iso-shift"))
            << "tile " << n;
    }
    // Tile 8 is tile 4 with A and B exchanged.
    for (std::size_t i = 0; i < tiles[4].pixels.size(); ++i)
        EXPECT_EQ(origin(tiles[8].pixels[i]), origin(tiles[4].pixels[i]) == 'A' ? 'B' : 'A');
}

TEST(TransitionSet, SquareJobNeedsSquareTiles)
{
    fixtures::TileJob job = squareJob(8, 0);
    job.tileA = tileA(8, 6);
    const JobSpec square = fixtures::tileJobSpec(job);
    const Result<TransitionSet> refused = buildTransitionSet(square, *fixtures::loadTileSources(job));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, "width and heigh are different\r\nor 'isometric' is invalid.");
    // The same tile in an isometric job is fine.
    job.isometric = 1;
    job.masks[2] = job.masks[1];
    EXPECT_EQ(fixtures::loadTileJob(job).cells[11].height, 6);
}

// Square sources of S x S drawn in code, no file between: tiles whose every pixel differs,
// masks of red, green and neither without symmetry, coverage maps with holes.
Sources squareSources(int S)
{
    Sources s;
    s.W = s.H = S;
    const auto fill = [S](ColourGrid& grid, auto colourAt) {
        grid.allocate(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) grid.at(x, y) = colourAt(x, y);
    };
    fill(s.gridA, [](int x, int y) { return rgb(x, y, 1); });
    fill(s.gridB, [](int x, int y) { return rgb(x, y, 2); });
    for (int layer = 0; layer < MaskStack::kLayers; ++layer)
        fill(s.maskStack.layers[layer], [layer](int x, int y) {
            const int v = (x * 7 + y * 13 + x * y + layer) % 5;
            return layer == 2 ? Colour{0} : v < 2 ? redKey : v < 4 ? greenKey : rgb(255, 0, 1);
        });
    s.thereA.resize(static_cast<std::size_t>(S) * S);
    s.thereB.resize(static_cast<std::size_t>(S) * S);
    for (std::size_t i = 0; i < s.thereA.size(); ++i) {
        s.thereA[i] = i % 3 != 0;
        s.thereB[i] = i % 4 != 1;
    }
    return s;
}

// The bands of a square job's tiles, quarter turns read from the grids column by column, put
// together give the whole tiles: for odd sizes, sizes around the sixteen rows the turn reads at
// a time, and bands that cut those groups anywhere; with alpha where the coverage is not black;
// and copied and turned from the three compositions made once.
TEST(TransitionSet, BandsOfSquareTilesAreTheWholeTiles)
{
    JobSpec job;
    job.rowShift = 1;
    for (const int S : {1, 2, 3, 5, 15, 16, 17, 31, 33, 64}) {
        const Sources s = squareSources(S);
        const Result<TransitionSet> tiles = buildTransitionSet(job, s);
        const Result<TransitionSet> coverage = transitionCoverage(job, s);
        ASSERT_TRUE(tiles && coverage);
        for (const auto& [withAlpha, once] : {std::pair{false, false}, {true, false}, {false, true}}) {
            Result<TileBands> bands = prepareTileBands(job, s, withAlpha);
            ASSERT_TRUE(bands);
            if (once) composeSquareOnce(*bands, 2);
            ASSERT_EQ(once, bands->composed != nullptr) << "size " << S;
            for (std::size_t n = 0; n < 12; ++n) {
                Picture expected{S, S, {}};
                for (std::size_t i = 0; i < static_cast<std::size_t>(S) * S; ++i) {
                    const bool there = withAlpha && (*coverage)[n].pixels[i] != 0;
                    expected.pixels.push_back((*tiles)[n].pixels[i] | (there ? 0xFF000000u : 0u));
                }
                for (const int rows : {1, 2, 7, 16, S}) {
                    Picture banded{S, S, {}};
                    for (int first = 0; first < S; first += rows) {
                        const int count = std::min(rows, S - first);
                        // Exactly the band's pixels, so that a write past them is caught.
                        std::vector<std::uint32_t> band(static_cast<std::size_t>(count) * S);
                        tileBandRows(*bands, n, first, count, band.data());
                        banded.pixels.insert(banded.pixels.end(), band.begin(), band.end());
                    }
                    const std::string name = "band-" + std::to_string(S) + "-" + std::to_string(n) + "-" +
                                             std::to_string(rows) + (withAlpha ? "-alpha" : "") + (once ? "-once" : "");
                    EXPECT_TRUE(samePicture(expected, banded, name)) << "size " << S << ", tile " << n << ", bands of "
                                                                     << rows << (withAlpha ? ", alpha" : "")
                                                                     << (once ? ", composed once" : "");
                }
            }
        }
    }
}

// Isometric sources of W x H drawn in code, all three mask layers with red, green and neither.
Sources isometricSources(int W, int H)
{
    Sources s = squareSources(std::max(W, H));
    s.W = W;
    s.H = H;
    const auto refill = [W, H](ColourGrid& grid, auto colourAt) {
        grid.allocate(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) grid.at(x, y) = colourAt(x, y);
    };
    refill(s.gridA, [](int x, int y) { return rgb(x, y, 1); });
    refill(s.gridB, [](int x, int y) { return rgb(x, y, 2); });
    for (int layer = 0; layer < MaskStack::kLayers; ++layer)
        refill(s.maskStack.layers[layer], [layer](int x, int y) {
            const int v = (x * 5 + y * 11 + x * y + 2 * layer) % 5;
            return v < 2 ? redKey : v < 4 ? greenKey : rgb(0, 255, 1);
        });
    s.thereA.assign(static_cast<std::size_t>(W) * H, 1);
    s.thereB.assign(static_cast<std::size_t>(W) * H, 1);
    return s;
}

// The origins made a band at a time from the masks alone are transitionOrigins' tiles, for every
// tile of both shapes (turned, mirrored, wrapped by the row shift), odd sizes and bands that
// cut the turns' groups of sixteen rows.
TEST(TransitionSet, OriginBandsAreTheOriginTiles)
{
    struct Case {
        const char* name;
        Sources sources;
        bool isometric;
        std::int32_t rowShift;
    };
    Case cases[] = {{"square 5", squareSources(5), false, 0},
                    {"square 17", squareSources(17), false, 0},
                    {"square 33", squareSources(33), false, 1},
                    {"isometric 9 x 4", isometricSources(9, 4), true, 0},
                    {"isometric 18 x 7, row shift", isometricSources(18, 7), true, 1}};
    for (const Case& c : cases) {
        JobSpec job;
        job.isometric = c.isometric;
        job.rowShift = c.rowShift;
        const Sources& s = c.sources;
        const Result<TransitionSet> origins = transitionOrigins(job, s);
        const Result<TileBands> bands = prepareTileBands(job, s, false);
        ASSERT_TRUE(origins && bands) << c.name;
        for (std::size_t n = 0; n < 12; ++n) {
            const Picture expected{s.W, s.H, {(*origins)[n].pixels.begin(), (*origins)[n].pixels.end()}};
            for (const int rows : {1, 3, 16, s.H}) {
                Picture banded{s.W, s.H, {}};
                for (int first = 0; first < s.H; first += rows) {
                    const int count = std::min(rows, s.H - first);
                    std::vector<std::uint32_t> band(static_cast<std::size_t>(count) * s.W);
                    tileOriginRows(*bands, n, first, count, band.data());
                    banded.pixels.insert(banded.pixels.end(), band.begin(), band.end());
                }
                EXPECT_TRUE(samePicture(expected, banded, "origin-" + std::to_string(n)))
                    << c.name << ", tile " << n << ", bands of " << rows;
            }
        }
    }
}

}  // namespace
