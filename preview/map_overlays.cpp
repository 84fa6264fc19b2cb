#include "preview/map_overlays.h"

#include <algorithm>
#include <cmath>

#include "image/pixel_format.h"
#include "preview/sample_map.h"
#include "synth/corner_cells.h"
#include "synth/terrain_levels.h"

namespace {

// A map corner (the corner between rows and columns, 0 to 16 each) in canvas coordinates, as
// drawSampleMap places the cells: a square cell's top-left pixel, a diamond's top point.
struct CanvasPoint {
    double x, y;
};

CanvasPoint mapCorner(const LoadedJob& shown, int row, int column)
{
    const MapGeometry g = mapGeometry(shown);
    const FramePixel at = cellOrigin(g, column, row);
    return {static_cast<double>(at.x + (g.isometric ? g.W / 2 : 0)), static_cast<double>(at.y)};
}

struct WindowPoint {
    int x, y;
};

WindowPoint toWindow(const View& view, const CanvasExtent& extent, CanvasPoint p)
{
    return {static_cast<int>(std::floor(windowXOf(view, p.x - extent.left))),
            static_cast<int>(std::floor(windowYOf(view, p.y - extent.top)))};
}

// A one-pixel line from a to b, both ends included, clipped to the window.
void drawLine(Sprite& window, WindowPoint a, WindowPoint b, Colour colour)
{
    const std::uint32_t pixel = pixelFromColour(colour);
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (insideSprite(window, a.x, a.y)) window.row(a.y)[a.x] = pixel;
        if (a.x == b.x && a.y == b.y) break;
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
    for (int i = 0; i <= 16; ++i) {
        drawLine(window, toWindow(view, extent, mapCorner(shown, i, 0)), toWindow(view, extent, mapCorner(shown, i, 16)),
                 kGridColour);
        drawLine(window, toWindow(view, extent, mapCorner(shown, 0, i)), toWindow(view, extent, mapCorner(shown, 16, i)),
                 kGridColour);
    }
}

void drawSeamMarks(Sprite& window, const View& view, const CanvasExtent& extent, const LoadedJob& shown,
                   const std::vector<MapEdge>& edges)
{
    for (const MapEdge& e : edges) {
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
    for (int level = 1; level < terrainCount(shown.job); ++level) {
        const JobSpec job = levelJob(shown.job, level);
        const Sources& sources = level == 1 ? shown.sources : shown.upperSources[static_cast<std::size_t>(level - 2)];
        levels.push_back({checkSeams(job, sources)});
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
