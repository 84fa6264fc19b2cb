#include "synth/corner_map.h"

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
        for (int cell = 0; cell < kAtlasCells; ++cell) {
            const CellCorners k = twoTerrainCorners(cell);
            if (k.topLeft == c.topLeft && k.topRight == c.topRight && k.bottomRight == c.bottomRight &&
                k.bottomLeft == c.bottomLeft)
                return cell;
        }
        return -1;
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

CornerMap sampleCornerMap(int terrains)
{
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
