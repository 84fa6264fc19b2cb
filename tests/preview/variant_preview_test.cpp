// The preview of a set with variants: V rolls the seed of the map's choice and shows it, a reload
// keeps it until the job file says another; S marks what the variants drawn do wrong; the panel
// shows every tile file and every variant's block of the atlas.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/map_overlays.h"
#include "preview/panel_layout.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "preview/terrain_panel.h"
#include "preview/variant_seed.h"
#include "synth/colour_keys.h"
#include "synth/terrain_variants.h"
#include "tests/preview/frame_reference.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using scripted::FrameInput;

// A second bottom tile that tells itself from tile A: no symmetry, blue and red both present.
Picture otherTileA(int W, int H)
{
    return makePicture(W, H, [](int x, int y) { return rgb(90 + 5 * x, 30, 20 + 3 * y + (x > y ? 60 : 0)); });
}

// Two terrains of W x H (or three, with a third over them): tile A a list of two files weighing
// 3 and 1, terrain 2's borders generated from three seeds. Three variants of every cell.
LoadedJob variantJob(int W, int H, bool isometric, bool third = false, const Picture& secondA = {})
{
    const Picture unused = makePicture(W, H, [](int, int) { return redKey; });
    const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(W, H),
                                  .tileB = synth_pictures::tileB(W, H),
                                  .masks = {unused, unused, isometric ? unused : Picture{}},
                                  .isometric = isometric ? 1 : 0};
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    images.merge(fixtures::imagesOf({{"a2.bmp", secondA.pixels.empty() ? otherTileA(W, H) : secondA}}));
    if (third) fixtures::addThirdTerrain(job, images, makePicture(W, H, [W](int x, int y) { return 2 * x > W + y ? greenKey : redKey; }));
    job.textures = Textures::inPlace;
    job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 3, .variants = 3};
    job.variants.count = 3;
    job.variants.tiles = {{.paths = {"a.bmp", "a2.bmp"}, .origins = {}}};
    job.variants.weights = {{3, 1}};
    Result<LoadedJob> loaded = loadJob(job, 1, std::move(images));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

// What the window shows at 1:1 with the map drawn by `seed`: the panel as the layout places it,
// each map cell the variant mapCell picks, and the strip of the job's messages after `first`.
Picture variantFrame(LoadedJob shown, std::uint32_t seed, const std::vector<std::string>& first = {})
{
    shown.job.variants.seed = seed;
    frame_reference::Canvas canvas(kClearColour);
    const PanelLayout layout = panelLayout(shown);
    for (const PanelSprite& placed : layout.sprites) canvas.blit(*placed.sprite, placed.x, placed.y, false);
    const CornerMap map = sampleCornerMap(shown.set.terrains);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const FramePixel at = cellOrigin(layout.map, c, r);
            canvas.blit(*cellSprite(shown, mapCell(shown.set, map, c, r, seed)), at.x, at.y, true);
        }
    return frame_reference::withWarningStrip(canvas.picture, shown, first);
}

std::string seedLine(std::uint32_t seed)
{
    return "variant_seed = " + std::to_string(seed) + ": write it into the job to keep this map";
}

struct LoopRun {
    LoadedJob shown;
    std::vector<Picture> frames;
};

LoopRun runFrames(const LoadedJob& shown, const std::vector<FrameInput>& frames, const FrameLoopHooks& hooks = {})
{
    scripted::reset();
    scripted::setFrameKeepLimit(64);
    LoopRun run{shown, {}};
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(frames);
    runFrameLoop(*area, run.shown, hooks);
    run.frames = scripted::presentedFrames();
    return run;
}

bool titled(const std::string& text)
{
    for (const std::string& title : scripted::titlesSet())
        if (title.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// V walks every seed from 0 to 99999 once before it comes back, from any seed a job may give.
TEST(VariantSeed, VWalksEverySeedOnce)
{
    for (const std::uint32_t start : {0u, 48213u, 4294967295u}) {
        std::set<std::uint32_t> seen;
        std::uint32_t seed = start;
        for (std::uint32_t n = 0; n < kRolledSeeds; ++n) {
            seed = rolledVariantSeed(seed);
            ASSERT_LT(seed, kRolledSeeds);
            seen.insert(seed);
        }
        EXPECT_EQ(seen.size(), kRolledSeeds) << "from " << start;
    }
    // Neighbouring seeds do not roll to neighbours.
    EXPECT_GT(rolledVariantSeed(2) > rolledVariantSeed(1) ? rolledVariantSeed(2) - rolledVariantSeed(1)
                                                          : rolledVariantSeed(1) - rolledVariantSeed(2), 1000u);
}

TEST(VariantSeed, AReloadKeepsTheShownSeedUntilTheFileChangesIt)
{
    const struct {
        const char* what;
        std::uint32_t shown, before, now, kept;
    } cases[] = {
        {"rolled, file as it was: the rolled one stays", 48213, 0, 0, 48213},
        {"not rolled, file as it was", 7, 7, 7, 7},
        {"the rolled seed written into the file", 48213, 0, 48213, 48213},
        {"another seed written into the file wins over the rolled one", 48213, 0, 12, 12},
        {"the file's seed taken out again (back to 0)", 48213, 12, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(reloadedVariantSeed(c.shown, c.before, c.now), c.kept) << c.what;
}

// V draws the map again with the next seed, square and isometric: the panel stays, the map is
// the variants that seed picks, the strip says the seed; F2 and Ctrl+S get the job with it, and
// a second V rolls on.
TEST(VariantPreview, VRedrawsTheMapWithTheNextSeedAndShowsIt)
{
    for (const bool isometric : {false, true}) {
        SCOPED_TRACE(isometric ? "isometric 30 x 15" : "square 23 x 23");
        fixtures::TempDir dir;
        const LoadedJob shown = isometric ? variantJob(30, 15, true) : variantJob(23, 23, false);
        ASSERT_EQ(shown.set.variants, 3);
        ASSERT_TRUE(panelLayout(shown).classicWindow);
        std::vector<std::uint32_t> saved, mapped;
        const FrameLoopHooks hooks{.save = [&](const LoadedJob& job) { saved.push_back(job.job.variants.seed); return std::string{}; },
                                   .reload = nullptr,
                                   .saveMap = [&](const LoadedJob& job, const CornerMap&) {
                                       mapped.push_back(job.job.variants.seed);
                                       return std::string{};
                                   }};
        const LoopRun run = runFrames(shown, {{}, {}, {{kScanV}}, {}, {{kScanF2}}, {}, {{kScanS, kScanLeftCtrl}}, {{kScanLeftCtrl}},
                                          {{kScanV}}, {}},
                                  hooks);
        const std::uint32_t first = rolledVariantSeed(0), second = rolledVariantSeed(first);
        ASSERT_GE(run.frames.size(), 4u);
        EXPECT_TRUE(samePicture(variantFrame(shown, 0), run.frames[1], "before V"));
        EXPECT_TRUE(samePicture(variantFrame(shown, first, {seedLine(first)}), run.frames[2], "after V"));
        EXPECT_TRUE(samePicture(variantFrame(shown, second, {seedLine(second)}), run.frames.back(), "after a second V"));
        // The two seeds draw other maps: the variants differ.
        EXPECT_NE(variantFrame(shown, 0).pixels, variantFrame(shown, first).pixels);
        EXPECT_EQ(run.shown.job.variants.seed, second);
        EXPECT_EQ(saved, std::vector<std::uint32_t>{first});
        EXPECT_EQ(mapped, std::vector<std::uint32_t>{first});
        EXPECT_TRUE(titled(seedLine(first)));
    }
}

// A job without variants: V says so and the picture is otherwise the same.
TEST(VariantPreview, VOnAJobWithoutVariantsSaysSoAndChangesNothing)
{
    fixtures::TempDir dir;
    const LoadedJob shown = fixtures::loadTileJob(frame_reference::squareJob(32));
    const LoopRun run = runFrames(shown, {{}, {}, {{kScanV}}, {}, {}});
    using frame_reference::expectedFrame;
    using frame_reference::withWarningStrip;
    EXPECT_TRUE(samePicture(withWarningStrip(expectedFrame(shown, kClearColour), shown, {kNoVariantsMessage}), run.frames.back(),
                            "no variants"));
    EXPECT_EQ(run.shown.job.variants.seed, 0u);
    EXPECT_TRUE(titled(kNoVariantsMessage));
}

// A reload of the same job file keeps the rolled seed and its line; one whose variant_seed
// changed shows the file's seed, and the line goes: the file says what is shown.
TEST(VariantPreview, AReloadKeepsTheRolledSeedUntilTheJobFileSaysAnother)
{
    fixtures::TempDir dir;
    const LoadedJob shown = variantJob(23, 23, false);
    LoadedJob written = shown;
    written.job.variants.seed = 12;
    int frame = 0;
    std::vector<std::uint32_t> saved;
    const FrameLoopHooks hooks{.save = [&](const LoadedJob& job) { saved.push_back(job.job.variants.seed); return std::string{}; },
                               .reload = [&]() -> std::optional<Result<LoadedJob>> {
                                   ++frame;
                                   if (frame == 5) return LoadedJob{shown};
                                   if (frame == 9) return LoadedJob{written};
                                   return std::nullopt;
                               }};
    const std::uint32_t rolled = rolledVariantSeed(0);
    const LoopRun run = runFrames(shown, {{}, {}, {{kScanV}}, {}, {}, {{kScanF2}}, {}, {}, {}, {{kScanF2}}, {}}, hooks);
    EXPECT_EQ(saved, (std::vector<std::uint32_t>{rolled, 12}));
    EXPECT_TRUE(samePicture(variantFrame(shown, 12), run.frames.back(), "the file's seed"));
    // Just after the first reload: still the rolled map and its line.
    const Picture& kept = run.frames[run.frames.size() - 2];
    EXPECT_TRUE(samePicture(variantFrame(shown, rolled, {seedLine(rolled)}), kept, "kept over a reload"));
}

// S marks the pixels a cell leaves empty of the tile's shape in the variant the map shows there:
// tile A's second file has holes, so exactly the cells that show a variant of it are marked,
// however the seed picks them.
TEST(VariantPreview, SeamMarksFollowTheVariantEachCellShows)
{
    const int W = 23, H = 23;
    LoadedJob shown = variantJob(W, H, false, false, synth_pictures::holed(otherTileA(W, H), 5));
    const CornerMap map = sampleCornerMap(2);
    const int keys = keyCount(shown.set);
    for (const std::uint32_t seed : {0u, rolledVariantSeed(0)}) {
        shown.job.variants.seed = seed;
        MapChecks checks = mapChecks(shown);
        const SeamMarks marks = mapSeamMarks(checks, shown, map);
        std::set<std::pair<int, int>> marked, holed;
        for (const PlacedMisses& cell : marks.cells) marked.insert({cell.at.x, cell.at.y});
        const MapGeometry g = mapGeometry(shown);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (mapCell(shown.set, map, c, r, seed) / keys == 1) holed.insert({cellOrigin(g, c, r).x, cellOrigin(g, c, r).y});
        EXPECT_FALSE(holed.empty()) << seed;
        EXPECT_EQ(marked, holed) << seed;
    }
}

// Two variants of drawn masks, tile B without holes: variant 1's west mask crosses the north and
// south edges at a third of the tile where variant 0's does at the half, unless `sameMasks`.
LoadedJob drawnVariantJob(int size, bool sameMasks)
{
    fixtures::TileJob tiles = frame_reference::squareJob(size);
    tiles.tileB = synth_pictures::tileB(size, size);
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    const Picture third = makePicture(size, size, [size](int x, int) { return 3 * x < size ? greenKey : redKey; });
    images.merge(fixtures::imagesOf({{"mask0-2.bmp", sameMasks ? tiles.masks[0] : third}}));
    job.textures = Textures::inPlace;
    job.variants.count = 2;
    job.variants.masks = {{}, {VariantFiles{.paths = {"mask0.bmp", "mask0-2.bmp"}, .origins = {}}, VariantFiles{}, VariantFiles{}}};
    Result<LoadedJob> loaded = loadJob(job, 1, std::move(images));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

// S marks the edges where a cell shows a variant whose drawn mask crosses them elsewhere than
// variant 0's: each marked edge has such a cell on one side, and the marks follow the seed. With
// the same file for both variants nothing is marked.
TEST(VariantPreview, SeamMarksShowTheEdgesOfVariantsThatDoNotJoin)
{
    const CornerMap map = sampleCornerMap(2);
    for (const bool sameMasks : {false, true}) {
        SCOPED_TRACE(sameMasks ? "the same masks" : "variant 1's mask crosses elsewhere");
        LoadedJob shown = drawnVariantJob(20, sameMasks);
        const int keys = keyCount(shown.set);
        std::vector<std::vector<std::pair<int, int>>> markedBySeed;
        for (const std::uint32_t seed : {0u, rolledVariantSeed(0)}) {
            shown.job.variants.seed = seed;
            MapChecks checks = mapChecks(shown);
            const SeamMarks marks = mapSeamMarks(checks, shown, map);
            const auto variantAt = [&](int r, int c) { return mapCell(shown.set, map, c, r, seed) / keys; };
            std::vector<std::pair<int, int>> marked;
            for (const MapEdge& e : marks.edges) {
                const int r2 = e.south ? e.row + 1 : e.row, c2 = e.south ? e.column : e.column + 1;
                EXPECT_TRUE(variantAt(e.row, e.column) == 1 || variantAt(r2, c2) == 1) << e.row << ", " << e.column;
                marked.push_back({e.row * 2 + (e.south ? 1 : 0), e.column});
            }
            EXPECT_EQ(marks.edges.empty(), sameMasks) << seed;
            markedBySeed.push_back(marked);
        }
        if (!sameMasks) EXPECT_NE(markedBySeed[0], markedBySeed[1]);
    }
}

// Two terrains keep the classic window: the twelve tiles of variant 0 and the map where a job
// without lists has them, and tile A's files in a row right of the twelve tiles.
TEST(VariantPanel, TwoTerrainsShowEachTileFileBesideTheTwelveTiles)
{
    for (const bool isometric : {false, true}) {
        SCOPED_TRACE(isometric ? "isometric" : "square");
        const int W = isometric ? 30 : 23, H = isometric ? 15 : 23;
        const LoadedJob shown = variantJob(W, H, isometric);
        LoadedJob plain = shown;
        plain.set = cornerSet(2, W, H);
        plain.job.variants = {};
        const PanelLayout layout = panelLayout(shown), before = panelLayout(plain);
        EXPECT_TRUE(layout.classicWindow);
        EXPECT_EQ(layout.map.x, before.map.x);
        EXPECT_EQ(layout.map.y, before.map.y);
        ASSERT_EQ(layout.sprites.size(), before.sprites.size() + 2);
        for (std::size_t n = 0; n < before.sprites.size(); ++n) {
            EXPECT_EQ(SpritePicture(*layout.sprites[n].sprite).pixels, SpritePicture(*before.sprites[n].sprite).pixels);
            EXPECT_EQ(layout.sprites[n].x, before.sprites[n].x);
            EXPECT_EQ(layout.sprites[n].y, before.sprites[n].y);
        }
        const std::vector<const Sprite*> files = terrainTileFiles(shown, 0);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(SpritePicture(*files[0]).pixels, synth_pictures::tileA(W, H).pixels);
        EXPECT_EQ(SpritePicture(*files[1]).pixels, otherTileA(W, H).pixels);
        EXPECT_EQ(terrainTileFiles(shown, 1).size(), 1u);
        // Beside tile A's row, right of the twelve tiles, in the list's order.
        const PanelSprite& a = layout.sprites[layout.sprites.size() - 2];
        const PanelSprite& a2 = layout.sprites.back();
        EXPECT_EQ(a.sprite, files[0]);
        EXPECT_EQ(a2.sprite, files[1]);
        EXPECT_EQ(a.y, H + 4);
        EXPECT_EQ(a2.y, H + 4);
        EXPECT_GT(a.x, 6 * (W + 4) + W);
        EXPECT_EQ(a2.x, a.x + W + 4);
    }
}

// Three terrains: every tile file in its terrain's row before the masks, every variant's block
// of the atlas at its place with the cells written once left empty after their first, no block
// over another or over the panel, the map below them all and the picture holding everything.
TEST(VariantPanel, ManyTerrainsShowEveryFileAndEveryVariantsBlock)
{
    for (const bool isometric : {false, true}) {
        SCOPED_TRACE(isometric ? "isometric 14 x 7" : "square 9 x 9");
        const int W = isometric ? 14 : 9, H = isometric ? 7 : 9;
        const LoadedJob shown = variantJob(W, H, isometric, true);
        ASSERT_EQ(shown.set.terrains, 3);
        const AtlasBlocks blocks = terrainAtlasBlocks(shown);
        EXPECT_EQ(blocks.shown, 3);
        EXPECT_EQ(blocks.perRow, 2);
        const PictureSize size = terrainPictureSize(shown);
        std::optional<DrawingArea> area = OpenDrawingArea(size.width, size.height);
        ASSERT_TRUE(area);
        const Colour background = rgb(1, 2, 3);
        ClearDrawingArea(*area, background);
        drawPanel(*area, shown);
        const Picture picture = CaptureDrawingArea(*area);
        const auto shows = [&](const Sprite& sprite, int x, int y) {
            const Picture p = SpritePicture(sprite);
            for (int j = 0; j < H; ++j)
                for (int i = 0; i < W; ++i)
                    if (picture.at(x + i, y + j) != p.at(i, j)) return false;
            return true;
        };
        // Tile A's two files in the first row, one tile a row for the others, the masks after
        // the widest row of files.
        const std::vector<const Sprite*> files = terrainTileFiles(shown, 0);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_TRUE(shows(*files[0], kTerrainPanelMargin, kTerrainPanelMargin));
        EXPECT_TRUE(shows(*files[1], kTerrainPanelMargin + W + kTerrainPanelGap, kTerrainPanelMargin));
        EXPECT_TRUE(shows(shown.sources.tileB, kTerrainPanelMargin, kTerrainPanelMargin + H + kTerrainPanelGap));
        EXPECT_TRUE(shows(shown.sources.maskSprite[0], kTerrainPanelMargin + 2 * (W + kTerrainPanelGap), kTerrainPanelMargin + H + kTerrainPanelGap));
        // Each block where it is placed, right of the panel's masks and clear of each other.
        const int keys = keyCount(shown.set), blockW = 9 * W, blockH = 9 * H;
        const PanelPlace atlas = terrainAtlasPlace(shown);
        EXPECT_GE(atlas.x, kTerrainPanelMargin + 5 * (W + kTerrainPanelGap));
        int empty = 0;
        for (int v = 0; v < 3; ++v) {
            const PanelPlace block = terrainBlockPlace(shown, v);
            for (int u = 0; u < v; ++u) {
                const PanelPlace other = terrainBlockPlace(shown, u);
                EXPECT_TRUE(block.x >= other.x + blockW || block.y >= other.y + blockH) << v << " over " << u;
            }
            for (int key = 0; key < keys; ++key) {
                const int cell = key + v * keys, x = block.x + key % 9 * W, y = block.y + key / 9 * H;
                if (isWritten(shown.set, cell)) {
                    EXPECT_TRUE(shows(*cellSprite(shown, cell), x, y)) << "cell " << cell;
                } else {
                    EXPECT_EQ(picture.at(x + W / 2, y + H / 2), background) << "cell " << cell;
                    ++empty;
                }
            }
            const PanelPlace map = terrainMapPlace(shown);
            EXPECT_GE(map.y, block.y + blockH) << v;
            EXPECT_LE(block.x + blockW, size.width) << v;
        }
        // Cells of only the terrains above the bottom one, which no list reaches, are written once.
        EXPECT_GT(empty, 0);
        const CanvasExtent extent = canvasExtent(shown);
        EXPECT_LE(size.width, extent.width);
        EXPECT_LE(size.height, extent.height);
    }
}

// A set whose blocks side by side would pass the canvas's largest side shows as many as keep
// the picture within it, variant 0's first. Eight terrains of 40 x 40: a block is 2560 pixels a
// side and the atlas starts at x = 196; nine blocks three a row reach 7906 across but, with the
// map below them, 8365 down; six (two rows of three) fit. Tiles of 8 show all sixteen.
TEST(VariantPanel, ASetPastTheCanvasShowsTheBlocksThatFit)
{
    for (const auto [size, fit, perRow] : {std::tuple{8, 16, 4}, std::tuple{40, 6, 3}}) {
        LoadedJob shown;
        shown.job.upperTerrains.resize(6);
        shown.sources.W = shown.sources.H = size;
        shown.set = cornerSet(8, size, size);
        shown.set.variants = 16;
        const AtlasBlocks blocks = terrainAtlasBlocks(shown);
        EXPECT_EQ(blocks.shown, fit) << size;
        EXPECT_EQ(blocks.perRow, perRow) << size;
        const PictureSize picture = terrainPictureSize(shown);
        EXPECT_LE(picture.width, kCanvasMaxSide) << size;
        EXPECT_LE(picture.height, kCanvasMaxSide) << size;
    }
}
