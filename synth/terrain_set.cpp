#include "synth/terrain_set.h"

#include "synth/terrain_levels.h"

TerrainSet cornerSet(int terrains, int W, int H)
{
    return {terrains, W, H, terrains * terrains};
}

int keyCount(const TerrainSet& set)
{
    return atlasCellCount(set.terrains);
}

int cellCount(const TerrainSet& set)
{
    return keyCount(set) * set.variants;
}

CellKey cellKey(const TerrainSet& set, int cell)
{
    const int keys = keyCount(set);
    return {cornersOfAtlasCell(set.terrains, cell % keys), cell / keys};
}

int cellOfKey(const TerrainSet& set, const CellKey& key)
{
    const CellCorners& c = key.corners;
    for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft})
        if (corner < 0 || corner >= set.terrains) return -1;
    if (key.variant < 0 || key.variant >= set.variants) return -1;
    return atlasCellOfCorners(set.terrains, c) + key.variant * keyCount(set);
}

double cellWeight(const TerrainSet& set, int cell)
{
    return set.weights.empty() ? 1.0 : set.weights[static_cast<std::size_t>(cell)];
}

bool isWritten(const TerrainSet& set, int cell)
{
    return set.sameAs.empty() || set.sameAs[static_cast<std::size_t>(cell)] == cell;
}

int atlasCellRows(const TerrainSet& set)
{
    return (cellCount(set) + set.columns - 1) / set.columns;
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
    return {levels.set, &levels};
}

void cellRows(const SetBands& bands, int cell, int first, int count, std::uint32_t* to, std::size_t stride)
{
    layeredCellRows(*bands.levels, cell, first, count, to, stride);
}
