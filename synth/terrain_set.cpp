#include "synth/terrain_set.h"

TerrainSet cornerSet(int terrains, int W, int H)
{
    return {terrains, W, H, terrains * terrains};
}

int cellCount(const TerrainSet& set)
{
    return atlasCellCount(set.terrains);
}

CellKey cellKey(const TerrainSet& set, int cell)
{
    return {cornersOfAtlasCell(set.terrains, cell)};
}

int cellOfKey(const TerrainSet& set, const CellKey& key)
{
    const CellCorners& c = key.corners;
    for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft})
        if (corner < 0 || corner >= set.terrains) return -1;
    return atlasCellOfCorners(set.terrains, c);
}

std::optional<TwelveTiles> twelveTiles(const TerrainSet& set)
{
    // The two-terrain atlas holds tiles 00 to 11 in its first twelve cells (synth/corner_cells.h).
    if (set.terrains != 2) return std::nullopt;
    TwelveTiles tiles{};
    for (int n = 0; n < 12; ++n) tiles.cells[static_cast<std::size_t>(n)] = n;
    return tiles;
}

SetBands setBands(const TerrainLevels& levels)
{
    return {cornerSet(levels.terrains, levels.W, levels.H), &levels};
}

void cellRows(const SetBands& bands, int cell, int first, int count, std::uint32_t* to, std::size_t stride)
{
    layeredCellRows(*bands.levels, cell, first, count, to, stride);
}
