// The shape check: the cells of a set, as the export writes them, against the shape tile A
// covers. A tile mirrored about the wrong axis leaves holes along its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "synth/colour_keys.h"
#include "synth/corner_cells.h"
#include "synth/shape_check.h"
#include "synth/sources.h"
#include "synth/terrain_levels.h"
#include "tests/synth/tile_jobs.h"
#include "tests/synth/drawn_shapes.h"
#include "tests/synth/synth_pictures.h"

namespace {

using drawn_shapes::Shape;
using fixtures::makePicture;

// A classic isometric job's images cut to `shape`: tiles A and B fill it, each mask is green in
// its side or corner of it (west; south-west; north-west) and red in the rest, black outside.
fixtures::TileJob cutJob(const Shape& shape)
{
    const int W = shape.W, H = shape.H;
    const auto cut = [&](const Picture& p) { return makePicture(W, H, [&](int x, int y) { return shape.covers(x, y) ? p.at(x, y) : 0; }); };
    const auto mask = [&](auto green) {
        return makePicture(W, H, [&](int x, int y) { return !shape.covers(x, y) ? 0 : green(x, y) ? greenKey : redKey; });
    };
    return {.tileA = cut(synth_pictures::tileA(W, H)), .tileB = cut(synth_pictures::tileB(W, H)),
            .masks = {mask([&](int x, int) { return 2 * x < W; }), mask([&](int x, int y) { return 2 * x < W && 2 * y > H; }),
                      mask([&](int x, int y) { return 2 * x < W && 2 * y < H; })},
            .isometric = 1};
}

struct Checked {
    std::vector<CellShape> cells;
    std::string warning;
};

// The check of a two-terrain job's sources, on `threads` threads.
Checked check(const JobSpec& job, const Sources& s, int threads = 1)
{
    const Result<TerrainLevels> levels = levelsOf(job, {&s}, {.withAlpha = true});
    EXPECT_TRUE(levels) << levels.error;
    return {cellShapes(*levels, footprintOf(s.thereA, s.W, s.H), threads), shapeWarning(job, {&s}, threads)};
}

const CellShape* found(const std::vector<CellShape>& cells, int cell)
{
    const auto at = std::find_if(cells.begin(), cells.end(), [cell](const CellShape& c) { return c.cell == cell; });
    return at == cells.end() ? nullptr : &*at;
}

// A classic job mirrors each tile's whole picture about the middle of the tile (x to W - 1 - x),
// which maps a diamond centred on a column onto another: a mirrored tile then misses the shape
// by a pixel along its edges. What it misses is where the shape and its mirror differ: worked
// out from the shape alone, for each tile as the tile set mirrors it.
TEST(ShapeCheck, TilesMirroredAboutTheWrongAxisShowTheirHoles)
{
    // Tiles 00 to 11: mirrored left to right, top to bottom.
    constexpr std::array<std::pair<bool, bool>, 12> kMirrors = {{{false, false}, {true, false}, {false, true}, {true, true},
                                                                  {false, false}, {true, false}, {false, false}, {false, true},
                                                                  {false, false}, {true, false}, {false, false}, {false, true}}};
    for (const Shape& shape : {drawn_shapes::gameDiamond(16, 8), drawn_shapes::gameDiamond(96, 48), drawn_shapes::oddDiamond()}) {
        const std::string shown = std::to_string(shape.W) + " x " + std::to_string(shape.H);
        const fixtures::TileJob tiles = cutJob(shape);
        const JobSpec job = fixtures::tileJobSpec(tiles);
        const Result<Sources> s = fixtures::loadTileSources(tiles);
        ASSERT_TRUE(s) << s.error;
        const Checked checked = check(job, *s);
        for (int tile = 0; tile < 12; ++tile) {
            const auto [mirrorX, mirrorY] = kMirrors[static_cast<std::size_t>(tile)];
            CellShape expected{tile};
            for (int y = 0; y < shape.H; ++y)
                for (int x = 0; x < shape.W; ++x) {
                    const bool inside = shape.covers(x, y);
                    if (inside == shape.covers(mirrorX ? shape.W - 1 - x : x, mirrorY ? shape.H - 1 - y : y)) continue;
                    int& count = inside ? expected.empty : expected.outside;
                    if (count++ == 0) (inside ? expected.firstEmpty : expected.firstOutside) = {x, y};
                }
            const CellShape* got = found(checked.cells, tile);
            const CellShape none{tile};
            const CellShape& c = got ? *got : none;
            EXPECT_EQ(c.empty, expected.empty) << shown << ", tile " << tile;
            EXPECT_EQ(c.outside, expected.outside) << shown << ", tile " << tile;
            if (expected.empty > 0) {
                EXPECT_TRUE(c.firstEmpty.x == expected.firstEmpty.x && c.firstEmpty.y == expected.firstEmpty.y) << shown << ", tile " << tile;
            }
            if (expected.outside > 0) {
                EXPECT_TRUE(c.firstOutside.x == expected.firstOutside.x && c.firstOutside.y == expected.firstOutside.y)
                    << shown << ", tile " << tile;
            }
        }
        // Tiles A and B are the shape itself.
        EXPECT_EQ(found(checked.cells, kTileACell), nullptr) << shown;
        EXPECT_EQ(found(checked.cells, kTileBCell), nullptr) << shown;
        // The same cells on several threads.
        const Checked threaded = check(job, *s, 4);
        EXPECT_EQ(threaded.warning, checked.warning) << shown;
        EXPECT_EQ(threaded.cells.size(), checked.cells.size()) << shown;
    }
    // The warning names the tile that leaves most, its first pixel, and the others.
    const fixtures::TileJob tiles = cutJob(drawn_shapes::gameDiamond(16, 8));
    const JobSpec job = fixtures::tileJobSpec(tiles);
    const Result<Sources> s = fixtures::loadTileSources(tiles);
    ASSERT_TRUE(s) << s.error;
    // A diagonal leaves empty where either of its tiles does, but fills outside only where one
    // took tile B, which no tile here does outside the shape.
    EXPECT_EQ(check(job, *s).warning,
              "tile 01 leaves 8 pixels of the tile's shape empty, the first at (8, 0), as do tiles 02, 03, 05, 07, 09, 11, "
              "the diagonal of tiles 04 and 05 and the diagonal of tiles 06 and 07; tile 01 fills 8 pixels outside the tile's "
              "shape, the first at (7, 0), as do tiles 02, 03, 05, 07, 09 and 11");
}

// A hole in tile A's art is a hole in every cell that shows tile A there (its shape has no holes
// in a row: a row's run is filled), and a tile B larger than tile A's shape fills outside it.
TEST(ShapeCheck, HolesInTheArtAndALargerTileBAreNamed)
{
    // A diamond that is its own mirror both ways, so that the mirrors add nothing.
    const Shape shape{13, 7, {{6, 6}, {4, 8}, {2, 10}, {0, 12}, {2, 10}, {4, 8}, {6, 6}}};
    fixtures::TileJob tiles = cutJob(shape);
    tiles.tileA.pixels[3 * 13 + 6] = 0;  // the middle: every mirror keeps it there
    tiles.tileB = synth_pictures::tileB(13, 7);
    const JobSpec job = fixtures::tileJobSpec(tiles);
    const Result<Sources> s = fixtures::loadTileSources(tiles);
    ASSERT_TRUE(s) << s.error;
    // In the middle masks 0 and 2 are green, mask 1 red: tiles 04 and 05 (mask 1), 10 and 11
    // (mask 2, the terrains exchanged), tile A and the diagonal of 04 and 05 show tile A there.
    // Tile B's corners lie outside the 43 pixels of the diamond.
    EXPECT_EQ(check(job, *s).warning,
              "tile 04 leaves 1 pixel of the tile's shape empty, the first at (6, 3), as do tiles 05, 10, 11, tile A and the "
              "diagonal of tiles 04 and 05; tile B fills 48 pixels outside the tile's shape, the first at (0, 0)");
}

}  // namespace
