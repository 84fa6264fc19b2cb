#include "preview/map_overlays.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "image/pixel_format.h"
#include "preview/sample_map.h"
#include "synth/corner_cells.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_variants.h"

namespace {

// A map corner (the corner between rows and columns, 0 to 16 each) in canvas coordinates, as
// drawSampleMap places the cells: a square cell's top-left pixel, a diamond's top point.
struct CanvasPoint {
    double x, y;
};

// Takes row before column, while cellOrigin takes column first. Index 16 asks for the origin of a
// cell one past the last, which is the far border of the map.
CanvasPoint mapCorner(const LoadedJob& shown, int row, int column)
{
    const MapGeometry g = mapGeometry(shown);
    const FramePixel at = cellOrigin(g, column, row);
    return {static_cast<double>(at.x + (g.isometric ? g.W / 2 : 0)), static_cast<double>(at.y)};
}

struct WindowPoint {
    int x, y;
};

// The view counts from the canvas's own corner, so the extent's corner is subtracted first: with
// extent.left = -12, canvas x = 0 is buffer pixel 12. floor keeps points left of or above the
// window in step, where a plain cast would move -0.5 to 0 instead of -1.
WindowPoint toWindow(const View& view, const CanvasExtent& extent, CanvasPoint p)
{
    return {static_cast<int>(std::floor(windowXOf(view, p.x - extent.left))),
            static_cast<int>(std::floor(windowYOf(view, p.y - extent.top)))};
}

// A one-pixel line from a to b, both ends included, clipped to the window.
void drawLine(Sprite& window, WindowPoint a, WindowPoint b, Colour colour)
{
    const std::uint32_t pixel = pixelFromColour(colour);
    // Bresenham's line with dy held negative, so one error term serves every direction. From (0,
    // 0) to (4, 2) it starts at 4 - 2 = 2 and visits (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        // Clipping is per pixel: the walk still covers the parts outside the window, so a line
        // costs its full length.
        if (insideSprite(window, a.x, a.y)) window.row(a.y)[a.x] = pixel;
        if (a.x == b.x && a.y == b.y) break;
        // Taken once before either step, because both tests must see the error as it was at this
        // pixel.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            a.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

}  // namespace

std::vector<MapEdge> seamEdges(const std::vector<Seam>& seams, const std::array<int, 256>& cells)
{
    const auto bad = [&](int cell, int neighbour, bool south) {
        return std::any_of(seams.begin(), seams.end(), [&](const Seam& s) {
            return s.cell == cell && s.neighbour == neighbour && s.south == south && s.mismatches > s.unavoidable;
        });
    };
    std::vector<MapEdge> edges;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int cell = cells[static_cast<std::size_t>(16 * r + c)];
            if (c < 15 && bad(cell, cells[static_cast<std::size_t>(16 * r + c + 1)], false)) edges.push_back({r, c, false});
            if (r < 15 && bad(cell, cells[static_cast<std::size_t>(16 * (r + 1) + c)], true)) edges.push_back({r, c, true});
        }
    return edges;
}

void drawMapGrid(Sprite& window, const View& view, const CanvasExtent& extent, const LoadedJob& shown)
{
    // Sixteen cells have seventeen borders each way, so i runs to 16 inclusive.
    for (int i = 0; i <= 16; ++i) {
        drawLine(window, toWindow(view, extent, mapCorner(shown, i, 0)), toWindow(view, extent, mapCorner(shown, i, 16)),
                 kGridColour);
        drawLine(window, toWindow(view, extent, mapCorner(shown, 0, i)), toWindow(view, extent, mapCorner(shown, 16, i)),
                 kGridColour);
    }
}

void drawSeamMarks(Sprite& window, const View& view, const CanvasExtent& extent, const LoadedJob& shown,
                   const SeamMarks& marks)
{
    const std::uint32_t pixel = pixelFromColour(kSeamColour);
    const MapGeometry g = mapGeometry(shown);
    // The map pixels the window shows, a block's worth wider below 1:1.
    const Point topLeft = canvasPixelAt(view, 0, 0), bottomRight = canvasPixelAt(view, window.width, window.height);
    const int left = topLeft.x + extent.left, top = topLeft.y + extent.top;
    const int right = bottomRight.x + extent.left, bottom = bottomRight.y + extent.top;
    for (const PlacedMisses& cell : marks.cells) {
        const std::vector<bool>& misses = *cell.misses;
        for (int y = std::max(0, top - cell.at.y); y < std::min(g.H, bottom - cell.at.y + 1); ++y)
            for (int x = std::max(0, left - cell.at.x); x < std::min(g.W, right - cell.at.x + 1); ++x) {
                if (!misses[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.W) + static_cast<std::size_t>(x)]) continue;
                // The window pixels that show the map pixel; below 1:1 the one its block shows.
                const double mx = cell.at.x + x, my = cell.at.y + y;
                const WindowPoint from = toWindow(view, extent, {mx, my}), to = toWindow(view, extent, {mx + 1, my + 1});
                for (int wy = from.y; wy < std::max(to.y, from.y + 1); ++wy)
                    for (int wx = from.x; wx < std::max(to.x, from.x + 1); ++wx)
                        if (insideSprite(window, wx, wy)) window.row(wy)[wx] = pixel;
            }
    }
    for (const MapEdge& e : marks.edges) {
        // East of (r, c): from its corner (r, c + 1) to (r + 1, c + 1); south: (r + 1, c) to (r + 1, c + 1).
        const WindowPoint a = toWindow(view, extent, mapCorner(shown, e.south ? e.row + 1 : e.row, e.south ? e.column : e.column + 1));
        const WindowPoint b = toWindow(view, extent, mapCorner(shown, e.row + 1, e.column + 1));
        const bool across = shown.job.isometric == 0 && !e.south;  // a vertical edge: thicken sideways
        for (int d = -1; d <= 1; ++d) {
            const WindowPoint shift = across || shown.job.isometric != 0 ? WindowPoint{d, 0} : WindowPoint{0, d};
            drawLine(window, {a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}, kSeamColour);
        }
    }
}

std::vector<LevelSeams> levelSeams(const LoadedJob& shown)
{
    std::vector<LevelSeams> levels;
    for (int level = 1; level < shown.set.terrains; ++level) {
        const JobSpec job = levelJob(shown.job, level);
        levels.push_back({checkSeams(job, levelSources(shown, level))});
    }
    return levels;
}

std::vector<MapEdge> mapSeamEdges(const std::vector<LevelSeams>& levels, const CornerMap& map)
{
    std::vector<MapEdge> edges;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const int level = static_cast<int>(k) + 1;
        // Each cell as the two-terrain cell of this level: B where a corner is this terrain or above.
        std::array<int, 256> cells{};
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                const CellCorners corners = cellCorners(map, c, r);
                const auto b = [level](int terrain) { return terrain >= level ? 1 : 0; };
                cells[static_cast<std::size_t>(16 * r + c)] = atlasCellOfCorners(
                    2, {b(corners.topLeft), b(corners.topRight), b(corners.bottomRight), b(corners.bottomLeft)});
            }
        }
        for (const MapEdge& e : seamEdges(levels[k].seams, cells)) {
            const bool known = std::any_of(edges.begin(), edges.end(), [&](const MapEdge& m) {
                return m.row == e.row && m.column == e.column && m.south == e.south;
            });
            if (!known) edges.push_back(e);
        }
    }
    return edges;
}

MapChecks mapChecks(const LoadedJob& shown)
{
    const Sources& bottom = shown.sources;
    MapChecks checks{levelSeams(shown), tileShape(bottom.thereA, bottom.W, bottom.H, shown.job.isometric != 0, shown.job.rowShift != 0), {}};
    checks.variantEdges = variantEdges(shown.job, allLevelSources(shown));
    if (const Result<TerrainLevels> levels = levelsOf(shown.job, allLevelSources(shown), {.withAlpha = true}))
        checks.shapes = cellShapes(*levels, checks.shape);
    return checks;
}

namespace {

// The edges of the map next to a cell whose variant, as drawn, reads along them other tiles than
// variant 0's: its neighbours were made to join variant 0 there.
void addVariantEdges(std::vector<MapEdge>& edges, const MapChecks& checks, const LoadedJob& shown, const CornerMap& map)
{
    if (checks.variantEdges.empty()) return;
    const int keys = keyCount(shown.set), levels = shown.set.terrains - 1;
    const std::vector<VariantLevel> jobs = variantLevels(shown.job);
    const auto add = [&](int row, int column, bool south) {
        if (row < 0 || column < 0 || row >= map.rows || column >= map.columns) return;
        if (south ? row == map.rows - 1 : column == map.columns - 1) return;  // the map's outer edge
        const bool known = std::any_of(edges.begin(), edges.end(), [&](const MapEdge& m) {
            return m.row == row && m.column == column && m.south == south;
        });
        if (!known) edges.push_back({row, column, south});
    };
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c) {
            const int cell = mapCell(shown.set, map, c, r, shown.job.variants.seed);
            if (cell < keys) continue;  // variant 0, or no cell
            const CellCorners corners = cellCorners(map, c, r);
            for (int level = 1; level <= levels; ++level) {
                // The variant whose level this one reads, as variantEdges names it.
                const std::size_t entry = static_cast<std::size_t>(cell / keys * levels + level - 1);
                const int variant = static_cast<int>(jobs[entry].sameAs / static_cast<std::size_t>(levels));
                const auto b = [level](int terrain) { return terrain >= level ? 1 : 0; };
                const int two = atlasCellOfCorners(2, {b(corners.topLeft), b(corners.topRight), b(corners.bottomRight), b(corners.bottomLeft)});
                for (const VariantEdge& e : checks.variantEdges) {
                    if (e.level != level || e.variant != variant || e.cell != two) continue;
                    // North, east, south, west: each as the edge east or south of a cell.
                    if (e.edge == 0) add(r - 1, c, true);
                    if (e.edge == 1) add(r, c, false);
                    if (e.edge == 2) add(r, c, true);
                    if (e.edge == 3) add(r, c - 1, false);
                }
            }
        }
}

}  // namespace

SeamMarks mapSeamMarks(MapChecks& checks, const LoadedJob& shown, const CornerMap& map)
{
    SeamMarks marks{mapSeamEdges(checks.levels, map), {}};
    addVariantEdges(marks.edges, checks, shown, map);
    // Variant 0's cells all keep the shape; other variants' may not.
    if (checks.shapes.empty() && shown.set.variants == 1) return marks;
    const MapGeometry g = mapGeometry(shown);
    // Made only when a cell not seen before misses the shape; its cells' rows made as they are read.
    std::optional<TerrainLevels> levels;
    const auto missesOf = [&](int cell) {
        if (!levels) {
            Result<TerrainLevels> made = levelsOf(shown.job, allLevelSources(shown), {.withAlpha = true, .cellsAhead = false});
            if (!made) return std::make_shared<const std::vector<bool>>(static_cast<std::size_t>(g.W) * static_cast<std::size_t>(g.H), false);
            levels = std::move(*made);
        }
        return std::make_shared<const std::vector<bool>>(shapeMisses(*levels, checks.shape, cell));
    };
    const auto byCell = [](const CellShape& s, int cell) { return s.cell < cell; };
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c) {
            // The variant the map draws there.
            const int cell = mapCell(shown.set, map, c, r, shown.job.variants.seed);
            if (cell < 0) continue;
            auto known = checks.misses.find(cell);
            if (known == checks.misses.end()) {
                // The check's cells that miss the shape are variant 0's, in cell order; another
                // variant's cell is read when first shown.
                const auto found = std::lower_bound(checks.shapes.begin(), checks.shapes.end(), cell, byCell);
                const bool checked = cell < keyCount(shown.set);
                if (checked && (found == checks.shapes.end() || found->cell != cell)) continue;
                CellMisses misses = missesOf(cell);
                if (!checked && std::none_of(misses->begin(), misses->end(), [](bool b) { return b; })) misses = nullptr;
                known = checks.misses.emplace(cell, std::move(misses)).first;
            }
            if (known->second) marks.cells.push_back({cellOrigin(g, c, r), known->second});
        }
    return marks;
}
