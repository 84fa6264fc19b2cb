#include "preview/map_painting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "app/job_file.h"
#include "image/drawing_area.h"
#include "preview/sample_map.h"
#include "synth/corner_map.h"

namespace {

LoadedJob bundledJob(const std::string& name)
{
    const Result<JobSpec> job = readJob(std::string(QF_EXAMPLES_DIR) + "/" + name);
    if (!job) throw std::runtime_error(job.error);
    Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

const LoadedJob& squareJob()
{
    static const LoadedJob job = bundledJob("square-grass-sand.quilt.toml");  // 32 x 32
    return job;
}

const LoadedJob& isometricJob()
{
    static const LoadedJob job = bundledJob("isometric-grass-sand.quilt.toml");  // 64 x 32
    return job;
}

// Where the frame shows corner (i, j), worked out from the cell placement of the frame test: a
// square corner is the pixel two overlapping cells share, an isometric one a diamond's top point.
FramePoint cornerInFrame(const MapGeometry& g, int i, int j)
{
    if (g.isometric) return {250.0 + (i - j) * (g.W / 2) + g.W / 2, 4.0 * (g.H + 4) + (i + j) * (g.H / 2)};
    return {20 + i * (g.W - 1) + 0.5, 25 + (j + 4) * (g.H - 1) + 0.5};
}

Picture drawn(const LoadedJob& shown, const CornerMap& map)
{
    std::optional<DrawingArea> area = OpenDrawingArea(1000, 700);
    drawCornerMap(*area, shown, map);
    return CaptureDrawingArea(*area);
}

// Whether the picture shows the sprite's drawn pixels in the middle of cell (column, row), away
// from the edges its neighbours draw over (of a cell partly outside the frame, the part inside).
bool cellShows(const Picture& picture, const MapGeometry& g, int column, int row, const Sprite& sprite)
{
    const FramePixel at = cellOrigin(g, column, row);
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x) {
            const bool inner = g.isometric ? std::abs(x + 0.5 - g.W / 2.0) / (g.W / 2.0) + std::abs(y + 0.5 - g.H / 2.0) / (g.H / 2.0) < 0.7
                                           : x < g.W - 1 && y < g.H - 1;
            const Colour c = ReadPixel(sprite, x, y);
            const int px = at.x + x, py = at.y + y;
            const bool inFrame = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
            if (inner && inFrame && c != 0 && picture.at(px, py) != c) return false;
        }
    return true;
}

TEST(MapPainting, PointsFindTheirNearestCorner)
{
    const MapGeometry square{false, 32, 32, 20, 25 + 4 * 31}, iso{true, 64, 32, 250, 4 * 36};
    const CornerMap map = cornerMapOf(16, 16);
    using C = std::optional<CornerPlace>;
    const struct {
        const char* name;
        MapGeometry geometry;
        FramePoint point;
        C corner;
    } cases[] = {
        // Square: corner i at x = 20.5 + 31 i, corner j at y = 149.5 + 31 j.
        {"square on a corner", square, {20.5 + 31 * 3, 149.5 + 31 * 5}, CornerPlace{3, 5}},
        {"square near a corner", square, {20.5 + 31 * 3 - 9, 149.5 + 31 * 5 + 12}, CornerPlace{3, 5}},
        {"square cell centre: the first of four", square, {20 + 31 * 3 + 16, 149 + 31 * 5 + 16}, CornerPlace{3, 5}},
        {"square past the centre", square, {20 + 31 * 3 + 16.5, 149 + 31 * 5 + 16.5}, CornerPlace{4, 6}},
        {"square top-left pixel", square, {20.1, 149.1}, CornerPlace{0, 0}},
        {"square bottom-right pixel", square, {516.9, 645.9}, CornerPlace{16, 16}},
        {"square left of the map", square, {19.9, 300}, C{}},
        {"square right of the map", square, {517.1, 300}, C{}},
        {"square above the map", square, {300, 148.9}, C{}},
        {"square below the map", square, {300, 646.1}, C{}},
        // Isometric: corner (i, j) at (282 + 32 (i - j), 144 + 16 (i + j)).
        {"iso on a corner", iso, {282 + 32 * (4 - 5), 144 + 16 * (4 + 5)}, CornerPlace{4, 5}},
        {"iso near a right point", iso, {282 + 32 * (4 - 5) - 3, 144 + 16 * (4 + 5) + 1}, CornerPlace{4, 5}},
        {"iso cell centre: top point before bottom", iso, {282, 144 + 16 * 5}, CornerPlace{2, 2}},
        {"iso below the centre", iso, {282, 144 + 16 * 5 + 0.5}, CornerPlace{3, 3}},
        {"iso nearer the left point", iso, {282 - 20, 144 + 16}, CornerPlace{0, 1}},
        {"iso top point", iso, {282, 144.2}, CornerPlace{0, 0}},
        {"iso bottom point", iso, {282, 655.9}, CornerPlace{16, 16}},
        {"iso left point", iso, {282 - 32 * 16 + 0.5, 144 + 16 * 16}, CornerPlace{0, 16}},
        {"iso above the top point", iso, {282, 143.9}, C{}},
        {"iso beside the upper-left edge", iso, {282 - 64, 144 + 16 * 2 - 1}, C{}},
        {"iso inside the box, off the diamond", iso, {40, 160}, C{}},
        {"iso below the bottom point", iso, {282, 656.1}, C{}},
    };
    for (const auto& c : cases) {
        const C found = cornerAtPoint(c.geometry, map, c.point);
        ASSERT_EQ(found.has_value(), c.corner.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(std::pair(found->x, found->y), std::pair(c.corner->x, c.corner->y)) << c.name;
        }
    }
}

// A press near a corner gives it the button's terrain, and exactly the cells around it (fewer at
// the map's edges) change, each to the tile of its new corners, in the corner map and on screen.
TEST(MapPainting, APressChangesTheCellsAroundTheCorner)
{
    for (const LoadedJob* shown : {&squareJob(), &isometricJob()}) {
        const MapGeometry g = mapGeometry(*shown);
        for (const CornerPlace corner : {CornerPlace{5, 7}, CornerPlace{9, 0}, CornerPlace{0, 5}, CornerPlace{16, 4},
                                         CornerPlace{16, 16}, CornerPlace{0, 0}}) {
            for (const PaintButton button : {PaintButton::left, PaintButton::right}) {
                const std::string name = std::string(g.isometric ? "iso" : "square") + " corner " +
                                         std::to_string(corner.x) + "," + std::to_string(corner.y) +
                                         (button == PaintButton::left ? " left" : " right");
                MapPainting painting = startPainting(*shown);
                const int terrain = button == PaintButton::left ? 1 : 0;
                setCorner(painting.map, corner.x, corner.y, 1 - terrain);
                const CornerMap before = painting.map;
                // A little way towards the middle of the map, so that the point is on it. (The isometric
                // map reaches past the frame's left side: these corners are all in the frame.)
                const FramePoint at = cornerInFrame(g, corner.x, corner.y), middle = cornerInFrame(g, 8, 8);
                const double dx = middle.x - at.x, dy = middle.y - at.y, d = std::hypot(dx, dy);
                ASSERT_TRUE(paintAt(painting, button, {at.x + 2 * dx / d, at.y + 2 * dy / d})) << name;
                EXPECT_FALSE(paintAt(painting, button, at)) << name << ": painted twice";

                const Picture was = drawn(*shown, before), now = drawn(*shown, painting.map);
                int changedCells = 0;
                for (int r = 0; r < 16; ++r)
                    for (int c = 0; c < 16; ++c) {
                        const bool around = (c == corner.x || c == corner.x - 1) && (r == corner.y || r == corner.y - 1);
                        CellCorners expected = cellCorners(before, c, r);
                        if (around) {
                            int& changed = c == corner.x ? (r == corner.y ? expected.topLeft : expected.bottomLeft)
                                                         : (r == corner.y ? expected.topRight : expected.bottomRight);
                            changed = terrain;
                        }
                        const int cell = atlasCellOfCorners(2, cellCorners(painting.map, c, r));
                        const CellCorners got = cornersOfAtlasCell(2, cell);
                        EXPECT_TRUE(got.topLeft == expected.topLeft && got.topRight == expected.topRight &&
                                    got.bottomRight == expected.bottomRight && got.bottomLeft == expected.bottomLeft)
                            << name << ": cell " << c << "," << r;
                        if (!around) continue;
                        ++changedCells;
                        const Sprite& sprite = *cellSprite(*shown, cell);
                        EXPECT_FALSE(cellShows(was, g, c, r, sprite)) << name << ": cell " << c << "," << r << " before";
                        EXPECT_TRUE(cellShows(now, g, c, r, sprite)) << name << ": cell " << c << "," << r;
                    }
                const int expectedCells = (corner.x % 16 == 0 ? 1 : 2) * (corner.y % 16 == 0 ? 1 : 2);
                EXPECT_EQ(changedCells, expectedCells) << name;
                // Nothing else on screen changed: every differing pixel lies in one of those cells.
                for (int y = 0; y < 700; ++y)
                    for (int x = 0; x < 1000; ++x) {
                        if (was.at(x, y) == now.at(x, y)) continue;
                        bool inside = false;
                        for (int r = corner.y - 1; r <= corner.y; ++r)
                            for (int c = corner.x - 1; c <= corner.x; ++c) {
                                const FramePixel o = cellOrigin(g, c, r);
                                inside = inside || (c >= 0 && r >= 0 && c < 16 && r < 16 && x >= o.x && y >= o.y &&
                                                    x < o.x + g.W && y < o.y + g.H);
                            }
                        ASSERT_TRUE(inside) << name << ": pixel " << x << "," << y << " changed";
                    }
            }
        }
    }
}

// A drag paints every corner whose region the segment crosses, however fast the stroke: the
// corners a fine sampling of the segment finds, no more, in one connected line; off the map
// nothing.
TEST(MapPainting, ADragPaintsAConnectedLine)
{
    const MapGeometry square{false, 32, 32, 20, 25 + 4 * 31}, iso{true, 64, 32, 250, 4 * 36};
    const struct {
        const char* name;
        MapGeometry geometry;
        FramePoint from, to;
        bool paints;
    } cases[] = {
        {"square across", square, {30, 160}, {500, 600}, true},
        {"square shallow", square, {25, 300}, {510, 340}, true},
        {"square from off the map", square, {0, 100}, {300, 400}, true},
        {"square along a row of corners", square, {20.5, 180.5}, {516.5, 180.5}, true},
        {"iso across", iso, {282, 150}, {282, 650}, true},
        {"iso steep", iso, {100, 350}, {460, 420}, true},
        {"iso out of the map", iso, {300, 300}, {900, 100}, true},
        {"square off the map", square, {0, 0}, {600, 100}, false},
        {"iso past the top point", iso, {200, 100}, {400, 150}, false},
    };
    for (const auto& c : cases) {
        MapPainting painting{cornerMapOf(16, 16), 1, c.geometry, 2};
        EXPECT_EQ(paintAlong(painting, PaintButton::left, c.from, c.to), c.paints) << c.name;
        std::set<std::pair<int, int>> painted, sampled;
        for (int y = 0; y <= 16; ++y)
            for (int x = 0; x <= 16; ++x)
                if (cornerAt(painting.map, x, y) == 1) painted.insert({x, y});
        const int steps = 40000;
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            const FramePoint p{c.from.x + t * (c.to.x - c.from.x), c.from.y + t * (c.to.y - c.from.y)};
            if (const auto corner = cornerAtPoint(c.geometry, painting.map, p)) sampled.insert({corner->x, corner->y});
        }
        EXPECT_EQ(painted, sampled) << c.name;
        if (painted.empty()) continue;
        // Connected, each corner reaching the next across an edge or a point of their regions.
        std::set<std::pair<int, int>> reached{*painted.begin()}, open{*painted.begin()};
        while (!open.empty()) {
            const auto [x, y] = *open.begin();
            open.erase(open.begin());
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (painted.count({x + dx, y + dy}) && reached.insert({x + dx, y + dy}).second) open.insert({x + dx, y + dy});
        }
        EXPECT_EQ(reached, painted) << c.name << ": the line breaks";
        // The right button paints the bottom terrain back along the same stroke.
        EXPECT_TRUE(paintAlong(painting, PaintButton::right, c.to, c.from)) << c.name;
        EXPECT_EQ(painting.map.corners, cornerMapOf(16, 16).corners) << c.name;
    }
}

TEST(MapPainting, TerrainChoiceRestoreAndReload)
{
    const LoadedJob& square = squareJob();
    MapPainting painting = startPainting(square);
    EXPECT_EQ(painting.terrain, 1) << "the top terrain paints first";
    EXPECT_EQ(painting.map.corners, sampleCornerMap(2).corners);
    const struct {
        int choice;
        bool changes;
        int current;
    } choices[] = {{0, true, 0}, {0, false, 0}, {2, false, 0}, {7, false, 0}, {-1, false, 0}, {1, true, 1}};
    for (const auto& c : choices) {
        EXPECT_EQ(chooseTerrain(painting, c.choice), c.changes) << c.choice;
        EXPECT_EQ(painting.terrain, c.current) << c.choice;
    }

    // R: the fixed map again, once.
    const PaintButton paints = cornerAt(painting.map, 8, 8) == 0 ? PaintButton::left : PaintButton::right;
    ASSERT_TRUE(paintAt(painting, paints, cornerInFrame(painting.geometry, 8, 8)));
    const CornerMap painted = painting.map;
    EXPECT_TRUE(restoreSampleMap(painting));
    EXPECT_EQ(painting.map.corners, sampleCornerMap(2).corners);
    EXPECT_FALSE(restoreSampleMap(painting));

    // Reloads: the same shape, size and terrains keep the painted corners; any other brings the
    // fixed map back, and a current terrain the new job lacks becomes its top one.
    LoadedJob threeTerrains = squareJob();
    threeTerrains.job.upperTerrains.push_back({});
    threeTerrains.set.terrains = 3;
    LoadedJob smaller = squareJob();
    smaller.sources.W = smaller.sources.H = 16;
    const struct {
        const char* name;
        const LoadedJob* reloaded;
        int terrainBefore;
        bool keeps;
        int terrainAfter;
        int terrains;
    } reloads[] = {
        {"the same job saved again", &square, 0, true, 0, 2},
        {"the other shape", &isometricJob(), 1, false, 1, 2},
        {"another tile size", &smaller, 0, false, 0, 2},
        {"a third terrain", &threeTerrains, 1, false, 1, 3},
    };
    for (const auto& c : reloads) {
        painting = startPainting(square);
        painting.map = painted;
        painting.terrain = c.terrainBefore;
        EXPECT_EQ(followReload(painting, *c.reloaded), !c.keeps) << c.name;
        EXPECT_EQ(painting.map.corners, (c.keeps ? painted : sampleCornerMap(c.terrains)).corners) << c.name;
        EXPECT_EQ(painting.terrain, c.terrainAfter) << c.name;
        EXPECT_EQ(painting.terrains, c.terrains) << c.name;
        // The geometry follows, so a press lands where the new job draws its corners.
        EXPECT_EQ(painting.geometry.isometric, c.reloaded->job.isometric != 0) << c.name;
        EXPECT_EQ(painting.geometry.W, c.reloaded->sources.W) << c.name;
    }

    // Back from three terrains with the third current: the top one of two.
    painting = startPainting(threeTerrains);
    EXPECT_EQ(painting.terrain, 2);
    ASSERT_TRUE(followReload(painting, square));
    EXPECT_EQ(painting.terrain, 1);
    EXPECT_FALSE(chooseTerrain(painting, 2));
}

}  // namespace
