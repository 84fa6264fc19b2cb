#include "preview/terrain_panel.h"

#include <algorithm>

#include "synth/corner_map.h"

namespace {

constexpr int kMargin = 10;
constexpr int kGap = 4;

// The panel's bottom: one row a terrain.
int panelBottom(const LoadedJob& shown)
{
    return kMargin + terrainCount(shown.job) * (shown.sources.H + kGap);
}

}  // namespace

PanelPlace terrainAtlasPlace(const LoadedJob& shown)
{
    // The tile and up to three masks a row, then a wider gap.
    return {kMargin + 4 * (shown.sources.W + kGap) + kMargin, kMargin};
}

PanelPlace terrainMapPlace(const LoadedJob& shown)
{
    const int N = terrainCount(shown.job), W = shown.sources.W, H = shown.sources.H;
    const int atlasBottom = terrainAtlasPlace(shown).y + N * N * H;
    const int top = std::max(panelBottom(shown), atlasBottom) + 2 * kMargin;
    // A diamond map reaches 15 half tiles left of its first cell.
    return {shown.job.isometric != 0 ? kMargin + 15 * (W / 2) : kMargin, top};
}

PictureSize terrainPictureSize(const LoadedJob& shown)
{
    const int N = terrainCount(shown.job), W = shown.sources.W, H = shown.sources.H;
    const PanelPlace atlas = terrainAtlasPlace(shown), map = terrainMapPlace(shown);
    // Sixteen by sixteen cells: square ones overlap by a pixel, diamonds by half a tile.
    const bool isometric = shown.job.isometric != 0;
    const int mapRight = isometric ? map.x + 15 * (W / 2) + W : map.x + 15 * (W - 1) + W;
    const int mapBottom = isometric ? map.y + 30 * (H / 2) + H : map.y + 15 * (H - 1) + H;
    return {std::max(atlas.x + N * N * W, mapRight) + kMargin, mapBottom + kMargin};
}

void drawTerrainPanel(DrawingArea& area, const LoadedJob& shown)
{
    const int N = terrainCount(shown.job), W = shown.sources.W, H = shown.sources.H;
    const std::size_t masks = shown.job.isometric != 0 ? 3 : 2;
    for (int t = 0; t < N; ++t) {
        const int y = kMargin + t * (H + kGap);
        const Sources& level = levelSources(shown, std::max(t, 1));
        BlitSprite(area, t == 0 ? level.tileA : level.tileB, kMargin, y);
        if (t == 0) continue;
        for (std::size_t m = 0; m < masks; ++m)
            BlitSprite(area, level.maskSprite[m], kMargin + (1 + static_cast<int>(m)) * (W + kGap), y);
    }
    const PanelPlace atlas = terrainAtlasPlace(shown);
    const int side = N * N;
    for (int cell = 0; cell < side * side; ++cell)
        if (const Sprite* sprite = cellSprite(shown, cell))
            BlitSprite(area, *sprite, atlas.x + cell % side * W, atlas.y + cell / side * H);
}
