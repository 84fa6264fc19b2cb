#include "preview/panel_layout.h"

#include <algorithm>

#include "preview/terrain_panel.h"

namespace {

// The classic window, as the original program drew it: the picture at fixed offsets from the
// tile size.
PanelLayout classicLayout(const LoadedJob& shown, const TwelveTiles& twelve, int frame)
{
    const Sources& s = frameLevelSources(shown, 1, 0, frame);
    const int W = s.W, H = s.H, pX = W + 4, pY = H + 4;
    PanelLayout layout;
    layout.classicWindow = true;
    layout.sprites = {{&s.tileA, pX - 20, pY}, {&s.tileB, pX - 20, 2 * pY}, {&s.maskSprite[0], 2 * pX - 10, pY},
                      {&s.maskSprite[1], 2 * pX - 10, 2 * pY}};
    if (shown.job.isometric != 0) layout.sprites.push_back({&s.maskSprite[2], 2 * pX - 10, 3 * pY});
    // Three rows of four, in file order.
    for (int n = 0; n < 12; ++n)
        if (const Sprite* tile = cellSprite(shown, frameCell(shown.set, twelve.cells[static_cast<std::size_t>(n)], frame)))
            layout.sprites.push_back({tile, (3 + n % 4) * pX, (1 + n / 4) * pY});
    layout.room = {6 * pX, pY, W, 3 * pY};
    // A terrain with several tile files shows them all in a row right of the twelve tiles, a
    // wider gap after them: tile A's beside the first row, tile B's beside the second.
    for (int t = 0; t < 2; ++t) {
        const std::vector<const Sprite*> files = terrainTileFiles(shown, t, frame);
        if (files.size() < 2) continue;
        for (std::size_t n = 0; n < files.size(); ++n)
            layout.sprites.push_back({files[n], 7 * pX + kTerrainPanelMargin + static_cast<int>(n) * pX, (1 + t) * pY});
    }
    layout.map = mapGeometry(shown);
    return layout;
}

PanelLayout terrainLayout(const LoadedJob& shown, int frame)
{
    const int N = shown.set.terrains, W = shown.sources.W, H = shown.sources.H;
    const std::size_t masks = shown.job.isometric != 0 ? 3 : 2;
    PanelLayout layout;
    std::vector<std::vector<const Sprite*>> files;
    std::size_t tileColumns = 1;
    for (int t = 0; t < N; ++t) {
        files.push_back(terrainTileFiles(shown, t, frame));
        tileColumns = std::max(tileColumns, files.back().size());
    }
    for (int t = 0; t < N; ++t) {
        const int y = kTerrainPanelMargin + t * (H + kTerrainPanelGap);
        const auto column = [W](std::size_t n) { return kTerrainPanelMargin + static_cast<int>(n) * (W + kTerrainPanelGap); };
        for (std::size_t n = 0; n < files[static_cast<std::size_t>(t)].size(); ++n)
            layout.sprites.push_back({files[static_cast<std::size_t>(t)][n], column(n), y});
        if (t == 0) continue;
        const Sources& level = frameLevelSources(shown, t, 0, frame);
        for (std::size_t m = 0; m < masks; ++m) layout.sprites.push_back({&level.maskSprite[m], column(tileColumns + m), y});
    }
    // Each variant's block as the atlas holds it at the frame, one cell a key, a cell written
    // once left empty in the blocks after its first.
    const int columns = keysPerRow(shown.set), keys = keyCount(shown.set);
    for (int v = 0; v < terrainAtlasBlocks(shown).shown; ++v) {
        const PanelPlace block = terrainBlockPlace(shown, v);
        for (int key = 0; key < keys; ++key) {
            const int cell = cellOfKey(shown.set, {cornersOfAtlasCell(shown.set.terrains, key), v});
            if (!isWritten(shown.set, cell)) continue;
            if (const Sprite* sprite = cellSprite(shown, frameCell(shown.set, cell, frame)))
                layout.sprites.push_back({sprite, block.x + key % columns * W, block.y + key / columns * H});
        }
    }
    const PictureSize size = terrainPictureSize(shown);
    layout.room = {0, 0, size.width, size.height};
    layout.map = mapGeometry(shown);
    return layout;
}

}  // namespace

MapGeometry mapGeometry(const LoadedJob& shown)
{
    const bool isometric = shown.job.isometric != 0;
    const int W = shown.sources.W, H = shown.sources.H;
    if (!twelveTiles(shown.set)) {
        const PanelPlace at = terrainMapPlace(shown);
        return {isometric, W, H, at.x, at.y};
    }
    if (isometric) return {true, W, H, 250, 4 * (H + 4)};
    return {false, W, H, 20, 25 + 4 * (H - 1)};
}

PanelLayout panelLayout(const LoadedJob& shown, int frame)
{
    if (const std::optional<TwelveTiles> twelve = twelveTiles(shown.set)) return classicLayout(shown, *twelve, frame);
    return terrainLayout(shown, frame);
}
