#include "preview/panel_layout.h"

#include "preview/terrain_panel.h"

namespace {

// The classic window, as the original program drew it: the picture at fixed offsets from the
// tile size.
PanelLayout classicLayout(const LoadedJob& shown, const TwelveTiles& twelve)
{
    const Sources& s = shown.sources;
    const int W = s.W, H = s.H, pX = W + 4, pY = H + 4;
    PanelLayout layout;
    layout.classicWindow = true;
    layout.sprites = {{&s.tileA, pX - 20, pY}, {&s.tileB, pX - 20, 2 * pY}, {&s.maskSprite[0], 2 * pX - 10, pY},
                      {&s.maskSprite[1], 2 * pX - 10, 2 * pY}};
    if (shown.job.isometric != 0) layout.sprites.push_back({&s.maskSprite[2], 2 * pX - 10, 3 * pY});
    // Three rows of four, in file order.
    for (int n = 0; n < 12; ++n)
        if (const Sprite* tile = cellSprite(shown, twelve.cells[static_cast<std::size_t>(n)]))
            layout.sprites.push_back({tile, (3 + n % 4) * pX, (1 + n / 4) * pY});
    layout.room = {6 * pX, pY, W, 3 * pY};
    layout.map = mapGeometry(shown);
    return layout;
}

PanelLayout terrainLayout(const LoadedJob& shown)
{
    const int N = shown.set.terrains, W = shown.sources.W, H = shown.sources.H;
    const std::size_t masks = shown.job.isometric != 0 ? 3 : 2;
    PanelLayout layout;
    for (int t = 0; t < N; ++t) {
        const int y = kTerrainPanelMargin + t * (H + kTerrainPanelGap);
        const Sources& level = levelSources(shown, std::max(t, 1));
        layout.sprites.push_back({t == 0 ? &level.tileA : &level.tileB, kTerrainPanelMargin, y});
        if (t == 0) continue;
        for (std::size_t m = 0; m < masks; ++m)
            layout.sprites.push_back({&level.maskSprite[m], kTerrainPanelMargin + (1 + static_cast<int>(m)) * (W + kTerrainPanelGap), y});
    }
    const PanelPlace atlas = terrainAtlasPlace(shown);
    const int columns = shown.set.columns;
    for (int cell = 0; cell < cellCount(shown.set); ++cell)
        if (const Sprite* sprite = cellSprite(shown, cell))
            layout.sprites.push_back({sprite, atlas.x + cell % columns * W, atlas.y + cell / columns * H});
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

PanelLayout panelLayout(const LoadedJob& shown)
{
    if (const std::optional<TwelveTiles> twelve = twelveTiles(shown.set)) return classicLayout(shown, *twelve);
    return terrainLayout(shown);
}
