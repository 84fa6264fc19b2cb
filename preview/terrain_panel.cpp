#include "preview/terrain_panel.h"

#include <algorithm>

#include "synth/corner_map.h"

namespace {

constexpr int kMargin = kTerrainPanelMargin;
constexpr int kGap = kTerrainPanelGap;

// The panel's bottom: one row a terrain.
int panelBottom(const LoadedJob& shown)
{
    return kMargin + shown.set.terrains * (shown.sources.H + kGap);
}

}  // namespace

PanelPlace terrainAtlasPlace(const LoadedJob& shown)
{
    // The tile and up to three masks a row, then a wider gap.
    return {kMargin + 4 * (shown.sources.W + kGap) + kMargin, kMargin};
}

PanelPlace terrainMapPlace(const LoadedJob& shown)
{
    const int W = shown.sources.W, H = shown.sources.H;
    // Every variant's block of the atlas, not only the first.
    const int atlasBottom = terrainAtlasPlace(shown).y + atlasCellRows(shown.set) * H;
    const int top = std::max(panelBottom(shown), atlasBottom) + 2 * kMargin;
    // A diamond map reaches 15 half tiles left of its first cell.
    return {shown.job.isometric != 0 ? kMargin + 15 * (W / 2) : kMargin, top};
}

PictureSize terrainPictureSize(const LoadedJob& shown)
{
    const int W = shown.sources.W, H = shown.sources.H;
    const PanelPlace atlas = terrainAtlasPlace(shown), map = terrainMapPlace(shown);
    // Sixteen by sixteen cells: square ones overlap by a pixel, diamonds by half a tile.
    const bool isometric = shown.job.isometric != 0;
    const int mapRight = isometric ? map.x + 15 * (W / 2) + W : map.x + 15 * (W - 1) + W;
    const int mapBottom = isometric ? map.y + 30 * (H / 2) + H : map.y + 15 * (H - 1) + H;
    return {std::max(atlas.x + shown.set.columns * W, mapRight) + kMargin, mapBottom + kMargin};
}
