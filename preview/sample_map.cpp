#include "preview/sample_map.h"

MapGeometry mapGeometry(const LoadedJob& shown)
{
    return {shown.job.isometric != 0, shown.sources.W, shown.sources.H};
}

FramePixel cellOrigin(const MapGeometry& g, int column, int row)
{
    if (g.isometric) return {250 + (column - row) * (g.W / 2), 4 * (g.H + 4) + (column + row) * (g.H / 2)};
    return {20 + column * (g.W - 1), 25 + (row + 4) * (g.H - 1)};
}

void drawCornerMap(DrawingArea& area, const LoadedJob& shown, const CornerMap& map)
{
    const MapGeometry geometry = mapGeometry(shown);
    const int terrains = terrainCount(shown.job);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const Sprite* sprite = cellSprite(shown, atlasCellOfCorners(terrains, cellCorners(map, c, r)));
            if (!sprite) continue;
            const FramePixel at = cellOrigin(geometry, c, r);
            BlitSpriteKeyed(area, *sprite, at.x, at.y);
        }
    }
}

void drawSampleMap(DrawingArea& area, const LoadedJob& shown)
{
    drawCornerMap(area, shown, sampleCornerMap(terrainCount(shown.job)));
}
