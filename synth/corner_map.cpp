#include "synth/corner_map.h"

#include <array>
#include <cstddef>

#include "synth/corner_cells.h"
#include "synth/sample_map_cells.h"

namespace {

std::size_t cornerIndex(const CornerMap& map, int x, int y)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(map.columns + 1) + static_cast<std::size_t>(x);
}

int terrainOfQuarter(char quarter)
{
    return quarter == 'B' ? 1 : 0;
}

CellCorners twoTerrainCorners(int cell)
{
    const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
    return {terrainOfQuarter(q.nw), terrainOfQuarter(q.ne), terrainOfQuarter(q.se), terrainOfQuarter(q.sw)};
}

// The two-terrain cell of each corner pattern, indexed by its tile B corners: top-left 8,
// top-right 4, bottom-right 2, bottom-left 1. A set's rows look this up for every level of
// every cell.
constexpr std::array<int, kAtlasCells> kTwoTerrainCellOfBits = [] {
    std::array<int, kAtlasCells> cells{};
    for (int cell = 0; cell < kAtlasCells; ++cell) {
        const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
        cells[static_cast<std::size_t>((q.nw == 'B') * 8 + (q.ne == 'B') * 4 + (q.se == 'B') * 2 + (q.sw == 'B'))] = cell;
    }
    return cells;
}();

}  // namespace

CornerMap cornerMapOf(int columns, int rows, int terrain)
{
    CornerMap map{columns, rows, {}};
    map.corners.assign(static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1),
                       static_cast<std::uint8_t>(terrain));
    return map;
}

int cornerAt(const CornerMap& map, int x, int y)
{
    return map.corners[cornerIndex(map, x, y)];
}

void setCorner(CornerMap& map, int x, int y, int terrain)
{
    map.corners[cornerIndex(map, x, y)] = static_cast<std::uint8_t>(terrain);
}

CellCorners cellCorners(const CornerMap& map, int column, int row)
{
    return {cornerAt(map, column, row), cornerAt(map, column + 1, row), cornerAt(map, column + 1, row + 1),
            cornerAt(map, column, row + 1)};
}

int atlasCellOfCorners(int terrains, const CellCorners& c)
{
    if (terrains == 2) {
        if ((c.topLeft | c.topRight | c.bottomRight | c.bottomLeft) & ~1) return -1;
        return kTwoTerrainCellOfBits[static_cast<std::size_t>(c.topLeft * 8 + c.topRight * 4 + c.bottomRight * 2 + c.bottomLeft)];
    }
    const int n = terrains;
    return ((c.topLeft * n + c.topRight) * n + c.bottomRight) * n + c.bottomLeft;
}

CellCorners cornersOfAtlasCell(int terrains, int cell)
{
    if (terrains == 2) return twoTerrainCorners(cell);
    const int n = terrains;
    return {cell / (n * n * n), cell / (n * n) % n, cell / n % n, cell % n};
}

int atlasCellCount(int terrains)
{
    return terrains * terrains * terrains * terrains;
}

namespace {

// An island for N > 2 terrains: terrain 0 the sea around it, then each terrain a ring inside the
// one below it up to a peak of the top terrain, and a river of terrain 0 from below the peak to
// the sea. Where the river crosses a ring's border a cell has three terrains at its corners.
CornerMap islandMap(int terrains)
{
    constexpr int kSide = 16;
    CornerMap map = cornerMapOf(kSide, kSide);
    const int levels = terrains - 1;  // the land terrains, 1 .. N-1
    for (int y = 0; y <= kSide; ++y) {
        for (int x = 0; x <= kSide; ++x) {
            // A tilted, lopsided ellipse around (8, 7.5) in half-corner units: a coast that curves.
            const int u = 2 * x - 16, v = 2 * y - 15;
            const int reach = 4 * u * u + 5 * v * v + 2 * u * v + (u > 0 ? u * u * u / 6 : 0);
            // Terrain k where the reach is inside its ring: radius 16 * (N - k) / (N - 1) half-units,
            // squared and scaled as the reach is (reach * levels^2 < 4 * (16 (N - k))^2).
            int terrain = 0;
            for (int k = 1; k <= levels; ++k) {
                const int radius = 16 * (terrains - k);
                if (reach * levels * levels < 4 * radius * radius) terrain = k;
            }
            setCorner(map, x, y, terrain);
        }
    }
    // The river: from two rows below the peak, down and to the right, one corner wide.
    constexpr int kRiver[][2] = {{9, 10}, {10, 11}, {10, 12}, {11, 13}, {12, 14}, {12, 15}, {13, 16}};
    for (const auto& [x, y] : kRiver) setCorner(map, x, y, 0);
    return map;
}

}  // namespace

CornerMap sampleCornerMap(int terrains)
{
    if (terrains > 2) return islandMap(terrains);
    CornerMap map = cornerMapOf(16, 16);
    if (terrains == 2) {
        // Each cell sets the corners it holds; neighbours agree on the ones they share.
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                const std::int32_t code = SampleMap[static_cast<std::size_t>(16 * r + c)];
                const int cell = code == -1 ? kTileACell : code == -2 ? kTileBCell : code;
                const CellCorners k = twoTerrainCorners(cell);
                setCorner(map, c, r, k.topLeft);
                setCorner(map, c + 1, r, k.topRight);
                setCorner(map, c + 1, r + 1, k.bottomRight);
                setCorner(map, c, r + 1, k.bottomLeft);
            }
        }
    }
    return map;
}
