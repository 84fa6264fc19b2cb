#include "preview/map_painting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Vec {
    double x = 0, y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// The corners as a lattice in the frame: corner (i, j) lies at origin + i * across + j * down,
// taken from where drawSampleMap puts the cells. A square corner is the centre of the pixel two
// overlapping cells share; an isometric one a diamond's top point.
struct Lattice {
    Vec origin, across, down;
    // The map in lattice units: i from -marginI to columns + marginI, j likewise.
    double marginI = 0, marginJ = 0;
    int columns = 0, rows = 0;
};

std::optional<Lattice> latticeOf(const MapGeometry& g, const CornerMap& map)
{
    if (g.W < 2 || g.H < 2 || map.columns < 1 || map.rows < 1) return std::nullopt;
    const FramePixel first = cellOrigin(g, 0, 0), right = cellOrigin(g, 1, 0), below = cellOrigin(g, 0, 1);
    Lattice l;
    l.across = {double(right.x - first.x), double(right.y - first.y)};
    l.down = {double(below.x - first.x), double(below.y - first.y)};
    l.columns = map.columns;
    l.rows = map.rows;
    if (g.isometric) {
        l.origin = {first.x + double(g.W / 2), double(first.y)};
    } else {
        // The outer pixels reach half a pixel beyond the corners on them.
        l.origin = {first.x + 0.5, first.y + 0.5};
        l.marginI = 0.5 / l.across.x;
        l.marginJ = 0.5 / l.down.y;
    }
    return l;
}

Vec cornerPoint(const Lattice& l, int i, int j)
{
    return l.origin + double(i) * l.across + double(j) * l.down;
}

// The point in lattice units: (i, j) with point = origin + i * across + j * down.
Vec latticeUnits(const Lattice& l, Vec point)
{
    const Vec d = point - l.origin;
    const double det = l.across.x * l.down.y - l.across.y * l.down.x;
    return {(d.x * l.down.y - d.y * l.down.x) / det, (l.across.x * d.y - l.across.y * d.x) / det};
}

bool onMap(const Lattice& l, Vec point)
{
    const Vec u = latticeUnits(l, point);
    return u.x >= -l.marginI && u.x <= l.columns + l.marginI && u.y >= -l.marginJ && u.y <= l.rows + l.marginJ;
}

// The nearest corner, among those within two of the point's own place (the lattices here have
// their nearest corner there), the first row by row of equally near ones.
CornerPlace nearestCorner(const Lattice& l, Vec point)
{
    const Vec u = latticeUnits(l, point);
    const int ci = int(std::lround(u.x)), cj = int(std::lround(u.y));
    CornerPlace best{-1, -1};
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int j = std::max(0, cj - 2); j <= std::min(l.rows, cj + 2); ++j) {
        for (int i = std::max(0, ci - 2); i <= std::min(l.columns, ci + 2); ++i) {
            const Vec d = point - cornerPoint(l, i, j);
            const double distance = dot(d, d);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {i, j};
            }
        }
    }
    return best;
}

// The part [first, last] of the segment from + t * (to - from), t in [0, 1], that lies on the
// map; nothing when none does. The map is a parallelogram of the lattice, so this is one piece.
std::optional<std::pair<double, double>> partOnMap(const Lattice& l, Vec from, Vec to)
{
    const Vec a = latticeUnits(l, from), b = latticeUnits(l, to);
    double first = 0, last = 1;
    const auto clip = [&](double start, double end, double low, double high) {
        const double step = end - start;
        if (step == 0) return start >= low && start <= high;
        double t0 = (low - start) / step, t1 = (high - start) / step;
        if (t0 > t1) std::swap(t0, t1);
        first = std::max(first, t0);
        last = std::min(last, t1);
        return first <= last;
    };
    if (!clip(a.x, b.x, -l.marginI, l.columns + l.marginI)) return std::nullopt;
    if (!clip(a.y, b.y, -l.marginJ, l.rows + l.marginJ)) return std::nullopt;
    return std::pair{first, last};
}

int buttonTerrain(const MapPainting& painting, PaintButton button)
{
    return button == PaintButton::left ? painting.terrain : 0;
}

bool paintCorner(MapPainting& painting, CornerPlace corner, int terrain)
{
    if (cornerAt(painting.map, corner.x, corner.y) == terrain) return false;
    setCorner(painting.map, corner.x, corner.y, terrain);
    return true;
}

}  // namespace

MapPainting startPainting(const LoadedJob& shown)
{
    const int terrains = shown.set.terrains;
    return {sampleCornerMap(terrains), terrains - 1, mapGeometry(shown), terrains};
}

std::optional<CornerPlace> cornerAtPoint(const MapGeometry& geometry, const CornerMap& map, FramePoint point)
{
    const std::optional<Lattice> lattice = latticeOf(geometry, map);
    const Vec p{point.x, point.y};
    if (!lattice || !onMap(*lattice, p)) return std::nullopt;
    return nearestCorner(*lattice, p);
}

bool paintAt(MapPainting& painting, PaintButton button, FramePoint point)
{
    const std::optional<CornerPlace> corner = cornerAtPoint(painting.geometry, painting.map, point);
    return corner && paintCorner(painting, *corner, buttonTerrain(painting, button));
}

bool paintAlong(MapPainting& painting, PaintButton button, FramePoint fromPoint, FramePoint toPoint)
{
    const std::optional<Lattice> found = latticeOf(painting.geometry, painting.map);
    if (!found) return false;
    const Lattice& l = *found;
    const Vec from{fromPoint.x, fromPoint.y}, step = Vec{toPoint.x, toPoint.y} - from;
    const std::optional<std::pair<double, double>> part = partOnMap(l, from, from + step);
    if (!part) return false;
    const int terrain = buttonTerrain(painting, button);
    // Walk the segment from one corner's region to the next: the region of corner c ends where
    // some neighbour n becomes nearer, at the t where |p - c|^2 = |p - n|^2, which is linear in t.
    // Past that point by a hair the next region begins; a region the segment only grazes within
    // that hair, at a meeting point of three, is the only one it can miss.
    const double length = std::sqrt(dot(step, step));
    const double hair = length > 0 ? 1e-6 / length : 1;
    bool changed = false;
    double t = part->first;
    for (int walked = 0; walked <= 4 * (l.columns + 1) * (l.rows + 1); ++walked) {
        const CornerPlace c = nearestCorner(l, from + t * step);
        changed = paintCorner(painting, c, terrain) || changed;
        const Vec cp = cornerPoint(l, c.x, c.y) - from;
        double leaves = std::numeric_limits<double>::infinity();
        for (int j = std::max(0, c.y - 2); j <= std::min(l.rows, c.y + 2); ++j) {
            for (int i = std::max(0, c.x - 2); i <= std::min(l.columns, c.x + 2); ++i) {
                const Vec np = cornerPoint(l, i, j) - from;
                const double slope = 2 * dot(step, np - cp);
                if ((i == c.x && j == c.y) || slope <= 0) continue;
                leaves = std::min(leaves, (dot(np, np) - dot(cp, cp)) / slope);
            }
        }
        if (leaves >= part->second) break;
        t = std::min(std::max(leaves, t) + hair, part->second);
    }
    return changed;
}

bool chooseTerrain(MapPainting& painting, int terrain)
{
    if (terrain < 0 || terrain >= painting.terrains || terrain == painting.terrain) return false;
    painting.terrain = terrain;
    return true;
}

bool restoreSampleMap(MapPainting& painting)
{
    CornerMap fixed = sampleCornerMap(painting.terrains);
    if (fixed.columns == painting.map.columns && fixed.corners == painting.map.corners) return false;
    painting.map = std::move(fixed);
    return true;
}

bool followReload(MapPainting& painting, const LoadedJob& reloaded)
{
    const MapGeometry geometry = mapGeometry(reloaded);
    const int terrains = reloaded.set.terrains;
    const MapGeometry& was = painting.geometry;
    if (geometry.isometric == was.isometric && geometry.W == was.W && geometry.H == was.H && terrains == painting.terrains)
        return false;
    painting.geometry = geometry;
    painting.terrains = terrains;
    if (painting.terrain >= terrains) painting.terrain = terrains - 1;
    painting.map = sampleCornerMap(terrains);
    return true;
}
