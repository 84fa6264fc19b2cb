#include "preview/terrain_panel.h"

#include <algorithm>

#include "preview/canvas.h"
#include "synth/corner_map.h"

namespace {

constexpr int kMargin = kTerrainPanelMargin;
constexpr int kGap = kTerrainPanelGap;

// The panel's bottom: one row a terrain.
int panelBottom(const LoadedJob& shown)
{
    return kMargin + shown.set.terrains * (shown.sources.H + kGap);
}

// How many tile files terrain t shows: variant v takes file v mod n, so the first variants
// read each file once, in order.
int tileFileCount(const LoadedJob& shown, int terrain)
{
    const auto& lists = shown.job.variants.tiles;
    const std::size_t t = static_cast<std::size_t>(terrain);
    const int listed = t < lists.size() ? static_cast<int>(lists[t].paths.size()) : 0;
    return std::clamp(listed, 1, std::max(shown.set.variants, 1));
}

// The most tile files a terrain shows: the columns of tiles before the masks.
int tileColumns(const LoadedJob& shown)
{
    int most = 1;
    for (int t = 0; t < shown.set.terrains; ++t) most = std::max(most, tileFileCount(shown, t));
    return most;
}

// One variant's block of the atlas as one frame of it shows, in pixels: a key a cell.
struct BlockSize {
    int width, height;
};
BlockSize blockSize(const LoadedJob& shown)
{
    const int columns = keysPerRow(shown.set);
    return {columns * shown.sources.W, (keyCount(shown.set) + columns - 1) / columns * shown.sources.H};
}

// The atlas's size with `blocks` blocks, perRow a row.
struct AtlasSize {
    int width, height;
};
AtlasSize atlasSize(const LoadedJob& shown, const AtlasBlocks& blocks)
{
    const BlockSize one = blockSize(shown);
    const int rows = (blocks.shown + blocks.perRow - 1) / blocks.perRow;
    return {blocks.perRow * one.width + (blocks.perRow - 1) * kMargin, rows * one.height + (rows - 1) * kMargin};
}

// As square as the blocks allow: the smallest count a row whose square holds them all.
AtlasBlocks blocksOf(int count)
{
    int perRow = 1;
    while (perRow * perRow < count) ++perRow;
    return {count, perRow};
}

PanelPlace mapPlace(const LoadedJob& shown, const AtlasBlocks& blocks)
{
    const int W = shown.sources.W;
    const int atlasBottom = terrainAtlasPlace(shown).y + atlasSize(shown, blocks).height;
    const int top = std::max(panelBottom(shown), atlasBottom) + 2 * kMargin;
    // A diamond map reaches 15 half tiles left of its first cell.
    return {shown.job.isometric != 0 ? kMargin + 15 * (W / 2) : kMargin, top};
}

PictureSize pictureSize(const LoadedJob& shown, const AtlasBlocks& blocks)
{
    const int W = shown.sources.W, H = shown.sources.H;
    const PanelPlace atlas = terrainAtlasPlace(shown), map = mapPlace(shown, blocks);
    // Sixteen by sixteen cells: square ones overlap by a pixel, diamonds by half a tile.
    const bool isometric = shown.job.isometric != 0;
    const int mapRight = isometric ? map.x + 15 * (W / 2) + W : map.x + 15 * (W - 1) + W;
    const int mapBottom = isometric ? map.y + 30 * (H / 2) + H : map.y + 15 * (H - 1) + H;
    return {std::max(atlas.x + atlasSize(shown, blocks).width, mapRight) + kMargin, mapBottom + kMargin};
}

}  // namespace

const Sources& frameLevelSources(const LoadedJob& shown, int level, int variant, int frame)
{
    const int levels = shown.set.terrains - 1, frames = std::max(shown.set.frames, 1);
    if (variant == 0 && frame % frames == 0) return levelSources(shown, level);
    // Frame f of variant v's level k, as allLevelSources orders them.
    const std::vector<const Sources*> sources = allLevelSources(shown);
    const std::size_t at = static_cast<std::size_t>((variant * frames + frame % frames) * levels + level - 1);
    return at < sources.size() ? *sources[at] : levelSources(shown, level);
}

std::vector<const Sprite*> terrainTileFiles(const LoadedJob& shown, int terrain, int frame)
{
    const int level = std::max(terrain, 1);
    std::vector<const Sprite*> sprites;
    // File v is variant v's: its level's tile B, or the bottom level's tile A for terrain 0.
    for (int v = 0; v < tileFileCount(shown, terrain); ++v) {
        const Sources& from = frameLevelSources(shown, level, v, frame);
        sprites.push_back(terrain == 0 ? &from.tileA : &from.tileB);
    }
    return sprites;
}

PanelPlace terrainAtlasPlace(const LoadedJob& shown)
{
    // The tile files and up to three masks a row, then a wider gap.
    return {kMargin + (tileColumns(shown) + 3) * (shown.sources.W + kGap) + kMargin, kMargin};
}

AtlasBlocks terrainAtlasBlocks(const LoadedJob& shown)
{
    // A set past the canvas shows fewer blocks, but always variant 0's whole.
    for (int count = std::max(shown.set.variants, 1); count > 1; --count) {
        const PictureSize size = pictureSize(shown, blocksOf(count));
        if (size.width <= kCanvasMaxSide && size.height <= kCanvasMaxSide) return blocksOf(count);
    }
    return blocksOf(1);
}

PanelPlace terrainBlockPlace(const LoadedJob& shown, int variant)
{
    const AtlasBlocks blocks = terrainAtlasBlocks(shown);
    const BlockSize one = blockSize(shown);
    const PanelPlace atlas = terrainAtlasPlace(shown);
    return {atlas.x + variant % blocks.perRow * (one.width + kMargin), atlas.y + variant / blocks.perRow * (one.height + kMargin)};
}

PanelPlace terrainMapPlace(const LoadedJob& shown)
{
    return mapPlace(shown, terrainAtlasBlocks(shown));
}

PictureSize terrainPictureSize(const LoadedJob& shown)
{
    return pictureSize(shown, terrainAtlasBlocks(shown));
}
