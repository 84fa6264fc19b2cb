/*
 * Converts between a set's cell numbers and their keys: four corner terrains, a variant and a
 * frame. Variants are stacked as blocks of rows, and a key's frames lie side by side in one row.
 * cellKey and cellOfKey undo each other as long as columns is keysPerRow times frames, so a change
 * to one needs the other changed too.
 */
#include "synth/terrain_set.h"

#include "synth/terrain_levels.h"

TerrainSet cornerSet(int terrains, int W, int H)
{
    return {terrains, W, H, terrains * terrains};
}

int keysPerRow(const TerrainSet& set)
{
    return set.terrains * set.terrains;
}

int keyCount(const TerrainSet& set)
{
    return atlasCellCount(set.terrains);
}

int cellCount(const TerrainSet& set)
{
    return keyCount(set) * set.variants * set.frames;
}

int keyIndex(const TerrainSet& set, const CellKey& key)
{
    return atlasCellOfCorners(set.terrains, key.corners);
}

CellKey cellKey(const TerrainSet& set, int cell)
{
    const int row = cell / set.columns, column = cell % set.columns;
    const int side = keysPerRow(set), blockRows = keyCount(set) / side;
    // With 2 terrains, 3 frames and 12 columns, cell 65 is row 5, column 5: key 1 * 4 + 1 = 5,
    // variant 1, frame 2.
    const int key = row % blockRows * side + column / set.frames;
    return {cornersOfAtlasCell(set.terrains, key), row / blockRows, column % set.frames};
}

int cellOfKey(const TerrainSet& set, const CellKey& key)
{
    const CellCorners& c = key.corners;
    // Corners are checked before they are made into an index; a key outside the set gives -1.
    for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft})
        if (corner < 0 || corner >= set.terrains) return -1;
    if (key.variant < 0 || key.variant >= set.variants || key.frame < 0 || key.frame >= set.frames) return -1;
    const int k = atlasCellOfCorners(set.terrains, c), side = keysPerRow(set);
    const int row = key.variant * (keyCount(set) / side) + k / side;
    return row * set.columns + k % side * set.frames + key.frame;
}

double cellWeight(const TerrainSet& set, int cell)
{
    return set.weights.empty() ? 1.0 : set.weights[static_cast<std::size_t>(cell)];
}

bool isWritten(const TerrainSet& set, int cell)
{
    return set.sameAs.empty() || set.sameAs[static_cast<std::size_t>(cell)] == cell;
}

bool isTile(const TerrainSet& set, int cell)
{
    return isWritten(set, cell) && cell % set.frames == 0;
}

int frameCell(const TerrainSet& set, int cell, int frame)
{
    if (set.frames == 1 || cell < 0) return cell;
    // Expects a key's frame 0 cell; frames wrap, so frame 4 of 3 is cell + 1.
    const int at = cell + frame % set.frames;
    return set.sameAs.empty() ? at : set.sameAs[static_cast<std::size_t>(at)];
}

bool isAnimated(const TerrainSet& set, int cell)
{
    // Frame 1's cell decides. The frames test comes first, as cell + 1 could otherwise lie past
    // the end of sameAs.
    return set.frames > 1 && isWritten(set, cell + 1);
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
    for (int n = 0; n < 12; ++n) tiles.cells[static_cast<std::size_t>(n)] = cellOfKey(set, {cornersOfAtlasCell(2, n)});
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
