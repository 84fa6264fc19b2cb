#include "synth/seam_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "synth/cell_names.h"
#include "synth/corner_cells.h"
#include "synth/corner_map.h"
#include "synth/shape_check.h"
#include "synth/starter_masks.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_frames.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "synth/transition_set.h"

namespace {

using Point = EdgePoint;

// A cell's four edges, in edgePixels' order. Each is read from its first corner to its second:
// then an edge's first corner is the same point of the map for a cell and the neighbour across it.
enum Edge { north, east, south, west };

}  // namespace

// A pixel on the row of a diamond's left and right points belongs to both sides there, and one in
// the column of its top and bottom points to both sides beside it.
EdgePixels edgePixels(const Footprint& shape, bool isometric)
{
    const int W = shape.W, H = shape.H;
    EdgePixels edges;
    if (!isometric) {
        for (int x = 0; x < W; ++x) edges[north].push_back({x, 0}), edges[south].push_back({x, H - 1});
        for (int y = 0; y < H; ++y) edges[west].push_back({0, y}), edges[east].push_back({W - 1, y});
        return edges;
    }
    // A row's covered run, (W, -1) for a row with none or beyond the tile.
    struct Run {
        int first, last;
    };
    const auto runOf = [&](int y) {
        if (y < 0 || y >= H) return Run{W, -1};
        return Run{shape.first[static_cast<std::size_t>(y)], shape.last[static_cast<std::size_t>(y)]};
    };
    for (int y = 0; y < H; ++y) {
        const Run here = runOf(y), above = runOf(y - 1), below = runOf(y + 1);
        if (here.first > here.last) continue;
        // Rows are read top to bottom; along a row, toward the side's second corner.
        std::array<std::vector<Point>, 4> row;
        const auto take = [&](int x) {
            const bool outUp = !shape.covers(x, y - 1), outDown = !shape.covers(x, y + 1);
            const bool outLeft = x == here.first, outRight = x == here.last;
            // Which sides the pixel can lie on: right or left of the top (bottom) point, above or
            // below the right (left) one, in half pixels.
            const bool rightOfTop = 2 * x >= shape.topPoint.x2, leftOfTop = 2 * x <= shape.topPoint.x2;
            const bool rightOfBottom = 2 * x >= shape.bottomPoint.x2, leftOfBottom = 2 * x <= shape.bottomPoint.x2;
            const bool aboveRight = 2 * y <= shape.rightPoint.y2, belowRight = 2 * y >= shape.rightPoint.y2;
            const bool aboveLeft = 2 * y <= shape.leftPoint.y2, belowLeft = 2 * y >= shape.leftPoint.y2;
            if (rightOfTop && aboveRight && (outRight || outUp)) row[north].push_back({x, y});
            if (rightOfBottom && belowRight && (outRight || outDown)) row[east].push_back({x, y});
            if (leftOfBottom && belowLeft && (outLeft || outDown)) row[south].push_back({x, y});
            if (leftOfTop && aboveLeft && (outLeft || outUp)) row[west].push_back({x, y});
        };
        // Only a pixel beside an outside one lies on a side: the run's two ends, and those
        // beyond the run of the row above or below, at either end.
        const int leftEnd = std::min(here.last, std::max({here.first, above.first - 1, below.first - 1}));
        const int rightStart = std::max(leftEnd + 1, std::min({here.last, above.last + 1, below.last + 1}));
        for (int x = here.first; x <= leftEnd; ++x) take(x);
        for (int x = rightStart; x <= here.last; ++x) take(x);
        std::reverse(row[east].begin(), row[east].end());
        std::reverse(row[west].begin(), row[west].end());
        for (int e = 0; e < 4; ++e) edges[e].insert(edges[e].end(), row[e].begin(), row[e].end());
    }
    return edges;
}

EdgePixels edgePixels(int W, int H, bool isometric, bool lastRowEmpty)
{
    const Footprint own = ownFootprint(W, H, isometric, lastRowEmpty ? DiamondRows::lastEmpty : DiamondRows::whole);
    // A diamond too small to hold a pixel has no sides.
    if (isometric && own.coversNothing) return {};
    return edgePixels(own, isometric);
}

namespace {

// Where a pixel of a cell came from, 'A', 'B' or 0 for neither.
char originAt(const JobSpec& job, const Sources& sources, int cell, Point p)
{
    const auto ofTile = [&](std::size_t tile) {
        const Colour o = tileOriginAt(job, sources, tile, p.x, p.y);
        return o == kFromTileA ? 'A' : o == kFromTileB ? 'B' : char{0};
    };
    if (cell < kTileACell) return ofTile(static_cast<std::size_t>(cell));
    if (cell == kTileACell) return 'A';
    if (cell == kTileBCell) return 'B';
    // A diagonal as the atlas makes it: tile B where either of its two tiles took tile B.
    const auto [first, second] = kDiagonalParts[cell - kFirstDiagonalCell];
    const char a = ofTile(first), b = ofTile(second);
    return a == 'B' || b == 'B' ? 'B' : a == 'A' && b == 'A' ? 'A' : char{0};
}

std::vector<char> edgeOrigins(const JobSpec& job, const Sources& sources, int cell, const std::vector<Point>& pixels)
{
    std::vector<char> origins;
    origins.reserve(pixels.size());
    for (const Point p : pixels) origins.push_back(originAt(job, sources, cell, p));
    return origins;
}

// The two corners of each edge, in its order, as kCellQuarters names them.
char cornerOf(const CellQuarters& q, Edge edge, bool second)
{
    switch (edge) {
    case north: return second ? q.ne : q.nw;
    case east: return second ? q.se : q.ne;
    case south: return second ? q.se : q.sw;
    case west: return second ? q.sw : q.nw;
    }
    return 0;
}

struct Pair {
    int cell, neighbour;
    bool south;
};

// The cells that can lie side by side: the neighbour's corners on the shared edge are the cell's.
// The same for every job, found once.
const std::vector<Pair>& neighbourPairs()
{
    static const std::vector<Pair> pairs = [] {
        std::vector<Pair> found;
        for (int c = 0; c < kAtlasCells; ++c) {
            const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(c)];
            for (const bool south : {false, true})
                for (int n = 0; n < kAtlasCells; ++n) {
                    const CellQuarters& r = kCellQuarters[static_cast<std::size_t>(n)];
                    const bool fits = south ? q.sw == r.nw && q.se == r.ne : q.ne == r.nw && q.se == r.sw;
                    if (fits) found.push_back({c, n, south});
                }
        }
        return found;
    }();
    return pairs;
}

int mismatches(const std::vector<char>& a, const std::vector<char>& b)
{
    int count = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) count += (a[k] == 'A' && b[k] == 'B') || (a[k] == 'B' && b[k] == 'A');
    return count;
}

// Where each pixel along each edge of every cell came from, read once for all the seams.
using CellEdgeOrigins = std::array<std::array<std::vector<char>, 4>, kAtlasCells>;

CellEdgeOrigins cellEdgeOrigins(const JobSpec& job, const Sources& sources, const EdgePixels& edges)
{
    CellEdgeOrigins origins;
    for (int c = 0; c < kAtlasCells; ++c)
        for (int e = 0; e < 4; ++e) origins[static_cast<std::size_t>(c)][e] = edgeOrigins(job, sources, c, edges[e]);
    return origins;
}

// The two sides of a seam, read along its edge from the edge's first corner.
const std::vector<char>& cellSide(const CellEdgeOrigins& origins, const Seam& seam)
{
    return origins[static_cast<std::size_t>(seam.cell)][seam.south ? south : east];
}

const std::vector<char>& neighbourSide(const CellEdgeOrigins& origins, const Seam& seam)
{
    return origins[static_cast<std::size_t>(seam.neighbour)][seam.south ? north : west];
}

std::vector<Seam> seamsOf(const CellEdgeOrigins& origins, const EdgePixels& edges)
{
    std::vector<Seam> all;
    all.reserve(neighbourPairs().size());
    for (const Pair& p : neighbourPairs()) {
        Seam seam{p.cell, p.neighbour, p.south};
        seam.mismatches = mismatches(cellSide(origins, seam), neighbourSide(origins, seam));
        seam.unavoidable = unavoidableMismatches(edges, seam);
        all.push_back(seam);
    }
    return all;
}

// The edges of the shape tile A covers.
EdgePixels jobEdgePixels(const JobSpec& job, const Sources& sources)
{
    return edgePixels(tileShape(sources.thereA, sources.W, sources.H, job.isometric != 0, job.rowShift != 0), job.isometric != 0);
}

// How an edge reads from its first corner: the number of changes between tile A and tile B
// (pixels from neither left out), and for a single change, the index of the first pixel after it.
struct Reading {
    int changes = 0;
    std::size_t firstChanged = 0;
    char first = 0;
};

Reading readEdge(const std::vector<char>& side)
{
    Reading r;
    char last = 0;
    for (std::size_t k = 0; k < side.size(); ++k) {
        if (side[k] == 0) continue;
        if (last == 0) r.first = side[k];
        else if (side[k] != last && ++r.changes == 1) r.firstChanged = k;
        last = side[k];
    }
    return r;
}

// Level k's two-terrain cell as a set of many terrains names it (`--cells` files, the atlas):
// its corners' terrains from 0, tile A's corners terrain k - 1 and tile B's terrain k.
std::string setCellName(int level, int cell)
{
    return cornerDigits(cornersOfAtlasCell(2, cell), level - 1);
}

// What made a cell's edge: its mask; a diagonal's, the mask of its tile with that B corner.
std::string madeBy(const JobSpec& job, int cell, Edge edge)
{
    if (cell == kTileACell) return "tile A";
    if (cell == kTileBCell) return "tile B";
    std::size_t tile = static_cast<std::size_t>(cell);
    if (cell >= kFirstDiagonalCell) {
        const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
        const bool firstIsB = cornerOf(q, edge, false) == 'B';
        const auto [one, other] = kDiagonalParts[cell - kFirstDiagonalCell];
        const CellQuarters& p = kCellQuarters[one];
        tile = cornerOf(p, edge, !firstIsB) == 'B' ? one : other;
    }
    // A TOML job names its masks by their keys, a classic one by their places in the job.
    static constexpr const char* kKeys[] = {"masks.west", "masks.south_west", "masks.north_west"};
    const int layer = tileMaskLayer(job, tile);
    if (isTomlJob(job)) return kKeys[layer];
    return "mask " + std::to_string(layer);
}

std::string describe(const Reading& r, const std::string& what)
{
    if (r.first == 0) return "shows neither tile along " + what;
    if (r.changes == 0) return std::string("is tile ") + r.first + " all along " + what;
    if (r.changes == 1) return std::string("is tile ") + r.first + ", then tile " + (r.first == 'A' ? 'B' : 'A') + ", along " + what;
    return "crosses " + what + " " + std::to_string(r.changes) + " times";
}

}  // namespace

std::vector<Seam> checkSeams(const JobSpec& job, const Sources& sources)
{
    const EdgePixels edges = jobEdgePixels(job, sources);
    return seamsOf(cellEdgeOrigins(job, sources, edges), edges);
}

int unavoidableMismatches(const EdgePixels& edges, const Seam& seam)
{
    const Edge mine = seam.south ? south : east, theirs = seam.south ? north : west;
    const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(seam.cell)];
    const bool mixed = cornerOf(q, mine, false) != cornerOf(q, mine, true);
    const bool odd = edges[mine].size() % 2 == 1 || edges[theirs].size() % 2 == 1;
    return mixed && odd ? 1 : 0;
}

namespace {

// seamWarning with the job's edge pixels already found: every level of a set shares them. A
// level of a set without the twelve tiles (1 to N - 1; 0 for a set with them) names the set's
// cells, not the two-terrain tiles it never writes.
std::string seamWarningAlong(const JobSpec& job, const Sources& sources, const EdgePixels& edges, int level = 0)
{
    const CellEdgeOrigins origins = cellEdgeOrigins(job, sources, edges);
    const std::vector<Seam> all = seamsOf(origins, edges);
    // The seam of the most mismatches among those that have more than they must.
    const Seam* worst = nullptr;
    for (const Seam& s : all)
        if (s.mismatches > s.unavoidable && (!worst || s.mismatches > worst->mismatches)) worst = &s;
    if (!worst) return "";
    const Seam& seam = *worst;
    const Edge mine = seam.south ? south : east, theirs = seam.south ? north : west;
    const std::string edge = seam.south ? "south" : "east";
    const std::string one = madeBy(job, seam.cell, mine), other = madeBy(job, seam.neighbour, theirs);
    const std::string cells = level == 0 ? " (" + cellsNamed(2, {seam.cell, seam.neighbour}) + ")"
                                         : " (cells " + setCellName(level, seam.cell) + " and " +
                                               setCellName(level, seam.neighbour) + ")";
    const Reading a = readEdge(cellSide(origins, seam)), b = readEdge(neighbourSide(origins, seam));
    if (a.changes == 1 && b.changes == 1 && a.first == b.first) {
        // Both cross once the same way: how far apart, toward which corner.
        const long apart = static_cast<long>(a.firstChanged) - static_cast<long>(b.firstChanged);
        const bool towardSecond = apart > 0;
        const std::string direction = seam.south ? (towardSecond ? "east" : "west") : (towardSecond ? "south" : "north");
        const long pixels = std::labs(apart);
        return "tiles do not join: " + one + " meets the " + edge + " edge " + std::to_string(pixels) +
               (pixels == 1 ? " pixel " : " pixels ") + direction + " of where " + other + " does" + cells;
    }
    // Tile A or tile B on the other side is that tile all along.
    const bool baseTile = seam.neighbour == kTileACell || seam.neighbour == kTileBCell;
    const std::string there = baseTile ? " beside " + other : " where " + other + " " + describe(b, "it");
    return "tiles do not join: " + one + " " + describe(a, "the " + edge + " edge") + there + cells;
}

}  // namespace

std::string seamWarning(const JobSpec& job, const Sources& sources)
{
    return seamWarningAlong(job, sources, jobEdgePixels(job, sources));
}

std::string terrainSeamWarning(const JobSpec& job, const std::vector<const Sources*>& levels)
{
    // A set with the twelve tiles names them, as its files do, and has no other terrain's masks
    // to tell apart; any other set names its own cells and the terrain whose masks fail.
    const bool classic = twelveTiles(cornerSet(terrainCount(job), levels.front()->W, levels.front()->H)).has_value();
    // The levels of level 1's size (every level of a set that loads) share its edges.
    const EdgePixels edges = jobEdgePixels(job, *levels.front());
    std::string all;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // A terrain that takes the masks below it repeats their check.
        if (k > 0 && !job.upperTerrains[k - 1].ownMasks) continue;
        const int level = static_cast<int>(k) + 1;
        const JobSpec two = levelJob(job, level);
        const bool sameSize = levels[k]->W == levels.front()->W && levels[k]->H == levels.front()->H;
        const int named = classic ? 0 : level;
        const std::string warning = sameSize ? seamWarningAlong(two, *levels[k], edges, named)
                                             : seamWarningAlong(two, *levels[k], jobEdgePixels(two, *levels[k]), named);
        if (warning.empty()) continue;
        all += (all.empty() ? "" : "; ") + (classic ? warning : "terrain " + std::to_string(k + 2) + " masks: " + warning);
    }
    return all;
}

std::vector<VariantEdge> variantEdges(const JobSpec& job, const std::vector<const Sources*>& levels)
{
    const std::vector<VariantLevel> jobs = variantLevels(job);
    const std::size_t perVariant = static_cast<std::size_t>(terrainCount(job) - 1);
    const std::size_t frames = static_cast<std::size_t>(std::max(job.frames.count, 1)), perFrames = perVariant * frames;
    if (levels.size() != jobs.size() || jobs.size() <= perFrames) return {};
    const EdgePixels edges = jobEdgePixels(job, *levels.front());
    // Variant 0's edges in each frame, which every variant's same frame must have.
    std::vector<CellEdgeOrigins> first(perFrames);
    for (std::size_t n = 0; n < perFrames; ++n) first[n] = cellEdgeOrigins(jobs[n].job, *levels[n], edges);
    std::vector<VariantEdge> differ;
    for (std::size_t n = perFrames; n < jobs.size(); ++n) {
        // A level that reads what an earlier one does has that one's edges.
        if (jobs[n].sameAs != n) continue;
        const CellEdgeOrigins own = cellEdgeOrigins(jobs[n].job, *levels[n], edges);
        const CellEdgeOrigins& theirs = first[n % perFrames];
        for (int c = 0; c < kAtlasCells; ++c)
            for (int e = 0; e < 4; ++e)
                if (const int m = mismatches(own[static_cast<std::size_t>(c)][e], theirs[static_cast<std::size_t>(c)][e]); m > 0)
                    differ.push_back({static_cast<int>(n % perVariant) + 1, static_cast<int>(n / perFrames), c, e, m,
                                      static_cast<int>(n % perFrames / perVariant)});
    }
    return differ;
}

namespace {

// The first variant edge that differs, for a warning: "variants do not join: variant 2's
// masks.south_west 'mask-sw-2.png' crosses the south edge of tile 04 elsewhere than variant 0's,
// at 5 pixels".
std::string variantEdgeWarning(const JobSpec& job, const std::vector<const Sources*>& levels)
{
    const std::vector<VariantEdge> differ = variantEdges(job, levels);
    if (differ.empty()) return "";
    const VariantEdge& d = differ.front();
    const JobSpec variant = levelJob(frameJob(variantJob(job, d.variant), d.frame), d.level);
    const bool classic = terrainCount(job) == 2;
    static constexpr const char* kEdges[] = {"north", "east", "south", "west"};
    std::string mask = madeBy(variant, d.cell, static_cast<Edge>(d.edge));
    if (d.cell < kTileACell || d.cell >= kFirstDiagonalCell) {
        const std::size_t tile = d.cell < kTileACell ? static_cast<std::size_t>(d.cell) : kDiagonalParts[d.cell - kFirstDiagonalCell][0];
        const ImageOrigin& origin = variant.imageOrigins[2 + static_cast<std::size_t>(tileMaskLayer(variant, tile))];
        if (!variant.generatedMasks && !origin.written.empty()) mask += " '" + origin.written + "'";
    }
    const std::string owner = classic ? "" : "terrain " + std::to_string(d.level + 1) + " ";
    const std::string cell = classic ? cellsNamed(2, {d.cell}) : "cell " + setCellName(d.level, d.cell);
    const std::string frame = job.frames.count > 1 ? " in frame " + std::to_string(d.frame) : "";
    return "variants do not join: variant " + std::to_string(d.variant) + "'s " + owner + mask + " crosses the " + kEdges[d.edge] +
           " edge of " + cell + " elsewhere than variant 0's" + frame + ", at " + std::to_string(d.mismatches) + (d.mismatches == 1 ? " pixel" : " pixels");
}

// The seams and shape of a set of one variant.
std::string oneVariantWarning(const JobSpec& job, const std::vector<const Sources*>& levels, int threads)
{
    const std::string seams = terrainSeamWarning(job, levels), shape = shapeWarning(job, levels, threads);
    return seams.empty() || shape.empty() ? seams + shape : seams + "; " + shape;
}

void joinWarning(std::string& all, const std::string& warning)
{
    if (!warning.empty()) all += (all.empty() ? "" : "; ") + warning;
}

}  // namespace

std::string checkWarning(const JobSpec& job, const std::vector<const Sources*>& levels, int threads)
{
    const std::vector<VariantLevel> jobs = variantLevels(job);
    const std::size_t perVariant = static_cast<std::size_t>(terrainCount(job) - 1);
    const int frames = std::max(job.frames.count, 1);
    if (levels.size() != jobs.size() || jobs.size() <= perVariant) return oneVariantWarning(job, levels, threads);
    std::string all;
    // Each variant's frame as a set of its own: frame f of variant v is group v * F + f.
    for (std::size_t group = 0; group * perVariant < jobs.size(); ++group) {
        const int v = static_cast<int>(group) / frames, f = static_cast<int>(group) % frames;
        const auto begin = levels.begin() + static_cast<std::ptrdiff_t>(group * perVariant);
        // A group every level of which reads what earlier ones do is checked with them.
        bool own = group == 0;
        for (std::size_t k = 0; k < perVariant; ++k) own = own || jobs[group * perVariant + k].sameAs == group * perVariant + k;
        if (!own) continue;
        const std::string warning =
            oneVariantWarning(frameJob(variantJob(job, v), f), {begin, begin + static_cast<std::ptrdiff_t>(perVariant)}, threads);
        const std::string which = (v > 0 ? "variant " + std::to_string(v) : "") + (v > 0 && f > 0 ? " " : "") +
                                  (f > 0 ? "frame " + std::to_string(f) : "");
        joinWarning(all, warning.empty() || group == 0 ? warning : which + ": " + warning);
    }
    joinWarning(all, variantEdgeWarning(job, levels));
    return all;
}
