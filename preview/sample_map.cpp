/*
 * Lays a corner map out in the drawing area and blits the job's sprite for each of its cells.
 * mapGeometry picks the origin and cellOrigin steps from it, so code that turns a frame point back
 * into a cell has to go through the same two functions.
 */
#include "preview/sample_map.h"

#include "preview/terrain_panel.h"

MapGeometry mapGeometry(const LoadedJob& shown)
{
    const bool isometric = shown.job.isometric != 0;
    const int W = shown.sources.W, H = shown.sources.H;
    if (terrainCount(shown.job) > 2) {
        const PanelPlace at = terrainMapPlace(shown);
        return {isometric, W, H, at.x, at.y};
    }
    if (isometric) return {true, W, H, 250, 4 * (H + 4)};
    return {false, W, H, 20, 25 + 4 * (H - 1)};
}

FramePixel cellOrigin(const MapGeometry& g, int column, int row)
{
    // With W = 64 and H = 32, cell (1, 0) lies 32 right and 16 down of cell (0, 0), and cell (0,
    // 1) 32 left and 16 down.
    if (g.isometric) return {g.x + (column - row) * (g.W / 2), g.y + (column + row) * (g.H / 2)};
    return {g.x + column * (g.W - 1), g.y + row * (g.H - 1)};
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
