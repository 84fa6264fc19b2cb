// Variants join: every variant of every cell key meets every variant of every neighbour without
// a seam, counted here along the cells' edges as the atlas holds them, apart from the check's
// own count; a drawn variant mask that crosses an edge elsewhere is found by both and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/atlas.h"
#include "synth/colour_keys.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/starter_masks.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

struct Point {
    int x, y;
};

// A cell's edge pixels, north, east, south and west, each from its first corner to its second
// (north and south from west to east, east and west from north to south), found from the
// footprint alone: a pixel it covers with one it does not cover beside it across that side; a
// square's outer rows and columns.
using Edges = std::array<std::vector<Point>, 4>;

Edges edgesOf(const Footprint& shape, bool isometric)
{
    Edges edges;
    const int W = shape.W, H = shape.H;
    if (!isometric) {
        for (int x = 0; x < W; ++x) {
            edges[0].push_back({x, 0});
            edges[2].push_back({x, H - 1});
        }
        for (int y = 0; y < H; ++y) {
            edges[1].push_back({W - 1, y});
            edges[3].push_back({0, y});
        }
        return edges;
    }
    int left = W, right = -1, top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (shape.covers(x, y)) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Which half a pixel lies in, about the middle of what the footprint covers.
    const int cx2 = left + right, cy2 = top + bottom;
    for (int y = 0; y < H; ++y) {
        std::array<std::vector<Point>, 4> row;
        for (int x = 0; x < W; ++x) {
            if (!shape.covers(x, y)) continue;
            const bool toRight = 2 * x >= cx2, toLeft = 2 * x <= cx2, upper = 2 * y <= cy2, lower = 2 * y >= cy2;
            const bool up = !shape.covers(x, y - 1), down = !shape.covers(x, y + 1), l = !shape.covers(x - 1, y), r = !shape.covers(x + 1, y);
            if (toRight && upper && (r || up)) row[0].push_back({x, y});
            if (toRight && lower && (r || down)) row[1].push_back({x, y});
            if (toLeft && lower && (l || down)) row[2].push_back({x, y});
            if (toLeft && upper && (l || up)) row[3].push_back({x, y});
        }
        // East runs from the right point down to the bottom one, west from the top point down to
        // the left one: along a row, right to left.
        for (const int e : {1, 3}) std::reverse(row[static_cast<std::size_t>(e)].begin(), row[static_cast<std::size_t>(e)].end());
        for (std::size_t e = 0; e < 4; ++e) edges[e].insert(edges[e].end(), row[e].begin(), row[e].end());
    }
    return edges;
}

// The whole atlas of the job's set, as the export writes it.
struct Atlas {
    TerrainSet set;
    int width = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int cell, Point p) const
    {
        const int column = cell % set.columns, row = cell / set.columns;
        return pixels[static_cast<std::size_t>(row * set.H + p.y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(column * set.W + p.x)];
    }
};

Atlas atlasOf(const JobSpec& job, const LoadedJob& loaded)
{
    const Result<TerrainLevels> levels = levelsOf(job, allLevelSources(loaded));
    if (!levels) throw std::runtime_error(levels.error);
    Atlas atlas{levels->set, levels->set.columns * levels->set.W, {}};
    const int rows = atlasCellRows(atlas.set) * atlas.set.H;
    atlas.pixels.resize(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(rows));
    terrainAtlasRows(*levels, 0, rows, atlas.pixels.data());
    return atlas;
}

// Pixels along the edges where cells of the set that can lie side by side show different
// terrains (or a pixel of no terrain): for every pair of keys that can be east or south
// neighbours, and every variant of each. A variant written once is read where it was written,
// and its own slot must be empty.
struct JoinCount {
    int differ = 0;
    int emptySlotsWithPixels = 0;
    std::string first;
};

JoinCount countJoins(const Atlas& atlas, const Edges& edges)
{
    const TerrainSet& set = atlas.set;
    const int keys = keyCount(set);
    JoinCount count;
    for (int cell = 0; cell < cellCount(set); ++cell) {
        if (isWritten(set, cell)) continue;
        for (const auto& edge : edges)
            for (const Point p : edge) count.emptySlotsWithPixels += atlas.at(cell, p) != 0;
    }
    const auto shown = [&](int cell) { return set.sameAs.empty() ? cell : set.sameAs[static_cast<std::size_t>(cell)]; };
    const auto compare = [&](int a, int b, const std::vector<Point>& side, const std::vector<Point>& across, const char* how) {
        if (side.size() != across.size()) {
            ++count.differ;
            return;
        }
        for (std::size_t k = 0; k < side.size(); ++k) {
            const int ta = fixtures::terrainOfPixel(atlas.at(shown(a), side[k])), tb = fixtures::terrainOfPixel(atlas.at(shown(b), across[k]));
            if (ta >= 0 && ta == tb) continue;
            if (count.differ++ == 0) count.first = "cell " + std::to_string(a) + " and cell " + std::to_string(b) + " " + how + ", pixel " + std::to_string(k);
        }
    };
    for (int x = 0; x < keys; ++x)
        for (int y = 0; y < keys; ++y) {
            const CellCorners a = cellKey(set, x).corners, b = cellKey(set, y).corners;
            const bool east = a.topRight == b.topLeft && a.bottomRight == b.bottomLeft;
            const bool south = a.bottomLeft == b.topLeft && a.bottomRight == b.topRight;
            for (int v = 0; v < set.variants; ++v)
                for (int w = 0; w < set.variants; ++w) {
                    const int cellA = x + v * keys, cellB = y + w * keys;
                    if (east) compare(cellA, cellB, edges[1], edges[3], "east of it");
                    if (south) compare(cellA, cellB, edges[2], edges[0], "south of it");
                }
        }
    return count;
}

struct Shape {
    const char* name;
    int W, H;
    bool isometric;
    bool rowShift;
};
constexpr Shape kShapes[] = {{"square 10 x 10", 10, 10, false, false},
                             {"isometric 18 x 8", 18, 8, true, false},
                             {"isometric 16 x 8, row shift", 16, 8, true, true}};

Footprint footprintOf(const Shape& s)
{
    return ownFootprint(s.W, s.H, s.isometric, s.rowShift ? DiamondRows::lastEmpty : DiamondRows::whole);
}

// A job of 2 or 3 terrains of 2, 3 and 1 tile files, in 4 variants: variant v takes file
// v mod 2, v mod 3 and the one.
fixtures::VariedJob variedJob(const Shape& s, int terrains)
{
    std::vector<int> files = {2, 3, 1};
    files.resize(static_cast<std::size_t>(terrains));
    fixtures::VariedJob varied = fixtures::flatVariedJob(footprintOf(s), s.isometric, files, 4);
    varied.job.rowShift = s.rowShift ? 1 : 0;
    return varied;
}

// The starter masks of the shape, red and green, black outside it; inside, away from every edge,
// a pattern of its own for each `pattern` above 0, so that variants of one key differ there.
Picture drawnMask(const Shape& s, int layer, int pattern)
{
    const Footprint shape = footprintOf(s);
    const std::vector<MaskPixel> mask = starterMask(layer, shape, s.isometric);
    const auto inner = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!shape.covers(x + dx, y + dy) || x + dx <= 0 || y + dy <= 0 || x + dx >= s.W - 1 || y + dy >= s.H - 1) return false;
        return true;
    };
    return makePicture(s.W, s.H, [&](int x, int y) {
        const MaskPixel p = mask[static_cast<std::size_t>(y * s.W + x)];
        if (p == MaskPixel::outside) return Colour{0};
        if (pattern > 0 && inner(x, y) && (x * 3 + y * pattern + layer) % (pattern + 2) == 0)
            return p == MaskPixel::tileA ? greenKey : redKey;
        return p == MaskPixel::tileA ? redKey : greenKey;
    });
}

// Lists of drawn masks for a terrain: 2 west masks, 3 south-west ones and, isometric, 1
// north-west one, each with its own inside.
std::array<std::vector<Picture>, 3> drawnLists(const Shape& s, int seed)
{
    std::array<std::vector<Picture>, 3> lists;
    lists[0] = {drawnMask(s, 0, 0), drawnMask(s, 0, 1 + seed)};
    lists[1] = {drawnMask(s, 1, 0), drawnMask(s, 1, 2 + seed), drawnMask(s, 1, 3 + seed)};
    if (s.isometric) lists[2] = {drawnMask(s, 2, 4 + seed)};
    return lists;
}

struct Checked {
    std::string warning;
    std::size_t variantEdges = 0;
    JoinCount joins;
};

Checked checked(const fixtures::VariedJob& varied, const Edges& edges)
{
    const Result<LoadedJob> loaded = loadJob(varied.job, 1, varied.images);
    if (!loaded) throw std::runtime_error(loaded.error);
    const std::vector<const Sources*> levels = allLevelSources(*loaded);
    return {checkWarning(varied.job, levels), variantEdges(varied.job, levels).size(), countJoins(atlasOf(varied.job, *loaded), edges)};
}

// Generated borders in several variants, and drawn masks in lists that agree along the edges:
// square and both diamonds, two and three terrains, the check finds nothing and neither does the
// count here.
TEST(VariantJoins, EveryVariantJoinsEveryVariantOfEveryNeighbour)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3})
            for (const bool generated : {true, false}) {
                const std::string name = std::string(s.name) + ", " + std::to_string(terrains) + " terrains, " +
                                         (generated ? "generated borders" : "drawn mask lists");
                SCOPED_TRACE(name);
                fixtures::VariedJob varied = variedJob(s, terrains);
                if (generated) {
                    varied.job.generatedMasks = GeneratedMasks{.style = MaskStyle::ragged, .seed = 11, .roughness = 1000, .variants = 3};
                    if (terrains == 3) {
                        UpperTerrain& upper = varied.job.upperTerrains[0];
                        upper.ownMasks = true;
                        upper.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 5, .roughness = 800, .variants = 2};
                    }
                } else {
                    fixtures::setDrawnMaskLists(varied, 1, drawnLists(s, 0));
                    if (terrains == 3) fixtures::setDrawnMaskLists(varied, 2, drawnLists(s, 3));
                }
                const Checked c = checked(varied, edgesOf(footprintOf(s), s.isometric));
                EXPECT_EQ(c.warning, "");
                EXPECT_EQ(c.variantEdges, 0u);
                EXPECT_EQ(c.joins.differ, 0) << c.joins.first;
                EXPECT_EQ(c.joins.emptySlotsWithPixels, 0);
                // The variants are not all one picture: the count compared cells that differ.
                const TerrainSet set = jobSet(varied.job, s.W, s.H);
                int written = 0;
                for (int cell = 0; cell < cellCount(set); ++cell) written += isWritten(set, cell);
                EXPECT_GT(written, keyCount(set) * 2);
            }
}

// A variant's west mask that meets an edge elsewhere than the first one's: the count here sees
// it, and the check names the variant, the key and its file.
TEST(VariantJoins, ADrawnVariantMaskThatMovesAnEdgeIsNamed)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3}) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(terrains) + " terrains");
            fixtures::VariedJob varied = variedJob(s, terrains);
            std::array<std::vector<Picture>, 3> lists = drawnLists(s, 0);
            // Variant 1's west mask takes tile B's pixels a little further along its west side.
            const Footprint shape = footprintOf(s);
            const std::vector<Point> west = edgesOf(shape, s.isometric)[3];
            Picture& moved = lists[0][1];
            for (std::size_t k = 0; k < west.size(); ++k) {
                Colour& pixel = moved.pixels[static_cast<std::size_t>(west[k].y * s.W + west[k].x)];
                if (k > west.size() / 3 && k < west.size() * 2 / 3) pixel = pixel == greenKey ? redKey : greenKey;
            }
            fixtures::setDrawnMaskLists(varied, terrains - 1, lists);
            if (terrains == 3) fixtures::setDrawnMaskLists(varied, 1, drawnLists(s, 3));
            const Checked c = checked(varied, edgesOf(shape, s.isometric));
            EXPECT_GT(c.joins.differ, 0) << "the count sees the seam";
            EXPECT_GT(c.variantEdges, 0u);
            const std::string owner = terrains == 3 ? "terrain 3 " : "";
            const std::string named = "variants do not join: variant 1's " + owner + "masks.west 'm" + std::to_string(terrains - 1) + "-west-1.bmp' crosses the ";
            EXPECT_NE(c.warning.find(named), std::string::npos) << c.warning;
        }
}

}  // namespace
