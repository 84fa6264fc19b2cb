#include "synth/shape_check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/work_threads.h"
#include "synth/cell_names.h"
#include "synth/corner_cells.h"
#include "synth/corner_map.h"
#include "synth/terrain_set.h"

namespace {

// Pixels of cells worth a thread of their own.
constexpr std::size_t kCellPixelsPerThread = std::size_t{32} << 10;
// Pixels of a cell read at once: a band of rows of about this many.
constexpr std::size_t kBandPixels = std::size_t{64} << 10;

// A pixel with alpha below 128 has nothing, as a PNG's is transparent (a BMP's black pixel has
// alpha 0 in the export's rows too).
bool hasSomething(std::uint32_t pixel)
{
    return (pixel >> 24) >= 128;
}

// The rows of a cell read at once.
int bandRows(const TerrainLevels& levels)
{
    const std::size_t fit = kBandPixels / static_cast<std::size_t>(std::max(levels.W, 1));
    return static_cast<int>(std::clamp<std::size_t>(fit, 1, static_cast<std::size_t>(std::max(levels.H, 1))));
}

// Calls miss(x, y, inside) for every pixel of rows [first, first + count) of the cell that misses
// the shape: inside it and empty, or outside it and filled, row by row. `rows` holds the band.
template <typename Miss>
void forEachMiss(const TerrainLevels& levels, const Footprint& shape, int cell, int first, int count,
                 std::vector<std::uint32_t>& rows, Miss miss)
{
    const int W = levels.W;
    rows.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(W));
    // As the export writes them (synth/terrain_set.h).
    cellRows(setBands(levels), cell, first, count, rows.data());
    for (int j = 0; j < count; ++j) {
        const int y = first + j;
        const std::uint32_t* row = rows.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(W);
        const int from = shape.first[static_cast<std::size_t>(y)], to = shape.last[static_cast<std::size_t>(y)];
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= from && x <= to;
            if (inside != hasSomething(row[x])) miss(x, y, inside);
        }
    }
}

std::string pixels(int n)
{
    return std::to_string(n) + (n == 1 ? " pixel" : " pixels");
}

std::string at(CellPixel p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// One kind of miss: the cell with most of them in full ("tile 01 leaves 23 pixels of the tile's
// shape empty, the first at (47, 0)"), the others after it by name.
struct MissKind {
    int CellShape::*count;
    CellPixel CellShape::*first;
    const char* verb;  // "leaves"
    const char* what;  // "of the tile's shape empty"
};

std::string missWarning(int terrains, const std::vector<CellShape>& cells, const MissKind& kind)
{
    const CellShape* worst = nullptr;
    for (const CellShape& c : cells)
        if (c.*kind.count > 0 && (!worst || c.*kind.count > worst->*kind.count)) worst = &c;
    if (!worst) return "";
    std::vector<int> others;
    for (const CellShape& c : cells)
        if (c.*kind.count > 0 && &c != worst) others.push_back(c.cell);
    std::string warning = cellName(terrains, worst->cell) + " " + kind.verb + " " + pixels(worst->*kind.count) + " " +
                          kind.what + ", the first at " + at(worst->*kind.first);
    // Beyond the fifteen others of a two-terrain set the list only says how many: a tile of the
    // wrong shape touches thousands of a large set's cells.
    constexpr std::size_t kMostNamed = kAtlasCells - 1;
    if (others.empty()) return warning;
    if (others.size() <= kMostNamed) return warning + ", as do " + cellsNamed(terrains, others);
    return warning + ", as do " + std::to_string(others.size()) + " other cells";
}

// What each of `cells` misses, in their order (counts of 0 where a cell misses nothing).
std::vector<CellShape> checkCells(const TerrainLevels& levels, const Footprint& shape, const std::vector<int>& cells, int threads)
{
    const int rows = bandRows(levels);
    const std::size_t bands = static_cast<std::size_t>((levels.H + rows - 1) / rows);
    const std::size_t cellPixels = static_cast<std::size_t>(levels.W) * static_cast<std::size_t>(levels.H);
    const int helpers = threadsForWork(cells.size() * cellPixels, kCellPixelsPerThread, threads);
    // The levels' cells made once, on the threads, before the bands read them.
    levelCells(levels, helpers);
    // A task a band of a cell, so that a few large cells still share out over the threads.
    std::vector<CellShape> found(cells.size() * bands);
    runInParallel(found.size(), helpers, [&](std::size_t n) {
        CellShape& c = found[n];
        c.cell = cells[n / bands];
        const int first = static_cast<int>(n % bands) * rows;
        std::vector<std::uint32_t> band;
        forEachMiss(levels, shape, c.cell, first, std::min(rows, levels.H - first), band, [&c](int x, int y, bool inside) {
            int& seen = inside ? c.empty : c.outside;
            if (seen++ == 0) (inside ? c.firstEmpty : c.firstOutside) = {x, y};
        });
    });
    // Each cell's bands in order: their counts added, the first pixel the first band's that has one.
    std::vector<CellShape> checked;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        CellShape c{cells[k]};
        for (std::size_t b = 0; b < bands; ++b) {
            const CellShape& part = found[k * bands + b];
            if (c.empty == 0) c.firstEmpty = part.firstEmpty;
            if (c.outside == 0) c.firstOutside = part.firstOutside;
            c.empty += part.empty;
            c.outside += part.outside;
        }
        checked.push_back(c);
    }
    return checked;
}

bool misses(const CellShape& c)
{
    return c.empty > 0 || c.outside > 0;
}

}  // namespace

std::vector<CellShape> cellShapes(const TerrainLevels& levels, const Footprint& shape, int threads)
{
    // A set with the twelve tiles: its diagonals are made from two of them.
    const bool two = twelveTiles(setBands(levels).set).has_value();
    std::vector<int> cells(static_cast<std::size_t>(two ? kFirstDiagonalCell : atlasCellCount(levels.terrains)));
    for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int>(k);
    std::vector<CellShape> checked = checkCells(levels, shape, cells, threads);
    if (two) {
        // A diagonal takes each pixel from one of its two tiles, or none where one of them took
        // none: it misses the shape only where one of them does, and is read only then.
        std::vector<int> diagonals;
        for (int d = 0; d < kAtlasCells - kFirstDiagonalCell; ++d) {
            const auto [first, second] = kDiagonalParts[d];
            if (misses(checked[first]) || misses(checked[second])) diagonals.push_back(kFirstDiagonalCell + d);
        }
        const std::vector<CellShape> more = checkCells(levels, shape, diagonals, threads);
        checked.insert(checked.end(), more.begin(), more.end());
    }
    std::vector<CellShape> missing;
    std::copy_if(checked.begin(), checked.end(), std::back_inserter(missing), misses);
    return missing;
}

std::vector<bool> shapeMisses(const TerrainLevels& levels, const Footprint& shape, int cell)
{
    const std::size_t W = static_cast<std::size_t>(levels.W);
    std::vector<bool> found(W * static_cast<std::size_t>(levels.H), false);
    std::vector<std::uint32_t> band;
    const int rows = bandRows(levels);
    for (int first = 0; first < levels.H; first += rows)
        forEachMiss(levels, shape, cell, first, std::min(rows, levels.H - first), band, [&](int x, int y, bool) {
            found[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] = true;
        });
    return found;
}

std::string shapeWarning(int terrains, const std::vector<CellShape>& cells)
{
    const std::string empty = missWarning(terrains, cells, {&CellShape::empty, &CellShape::firstEmpty, "leaves", "of the tile's shape empty"});
    const std::string outside =
        missWarning(terrains, cells, {&CellShape::outside, &CellShape::firstOutside, "fills", "outside the tile's shape"});
    return empty.empty() || outside.empty() ? empty + outside : empty + "; " + outside;
}

std::string shapeWarning(const JobSpec& job, const std::vector<const Sources*>& levels, int threads)
{
    if (levels.empty()) return "";
    const Result<TerrainLevels> withAlpha = levelsOf(job, levels, {.withAlpha = true});
    if (!withAlpha) return "";
    const Sources& bottom = *levels.front();
    return shapeWarning(terrainCount(job), cellShapes(*withAlpha, tileShape(bottom.thereA, bottom.W, bottom.H, job.isometric != 0, job.rowShift != 0), threads));
}
