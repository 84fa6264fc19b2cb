/*
 * Draws a corner map row by row: mapCell picks each atlas cell, frameCell its frame, cellSprite
 * the picture and cellOrigin the place.
 */
#include "preview/sample_map.h"

#include "synth/terrain_variants.h"


FramePixel cellOrigin(const MapGeometry& g, int column, int row)
{
    // A column steps half a tile right and down, a row half a tile left and down: with W 64 and H
    // 32, cell (2, 1) lies at +32, +48.
    if (g.isometric) return {g.x + (column - row) * (g.W / 2), g.y + (column + row) * (g.H / 2)};
    return {g.x + column * (g.W - 1), g.y + row * (g.H - 1)};
}

void drawCornerMap(DrawingArea& area, const LoadedJob& shown, const CornerMap& map, int frame)
{
    const MapGeometry geometry = mapGeometry(shown);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const int tile = mapCell(shown.set, map, c, r, shown.job.variants.seed);
            const Sprite* sprite = cellSprite(shown, frameCell(shown.set, tile, frame));
            if (!sprite) continue;
            const FramePixel at = cellOrigin(geometry, c, r);
            BlitSpriteKeyed(area, *sprite, at.x, at.y);
        }
    }
}

void drawSampleMap(DrawingArea& area, const LoadedJob& shown, int frame)
{
    drawCornerMap(area, shown, sampleCornerMap(shown.set.terrains), frame);
}
