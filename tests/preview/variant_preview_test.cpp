// The preview of a set with variants: V rolls the seed of the map's choice and shows it, a reload
// keeps it until the job file says another; the panel shows every tile file and every variant's
// block of the atlas.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <stdexcept>
#include <string>

#include "preview/canvas.h"
#include "preview/frame_loop.h"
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
LoadedJob variantJob(int W, int H, bool isometric, bool third = false)
{
    const Picture unused = makePicture(W, H, [](int, int) { return redKey; });
    const fixtures::TileJob tiles{.tileA = synth_pictures::tileA(W, H),
                                  .tileB = synth_pictures::tileB(W, H),
                                  .masks = {unused, unused, isometric ? unused : Picture{}},
                                  .isometric = isometric ? 1 : 0};
    JobSpec job = fixtures::tileJobSpec(tiles);
    SharedImages images = fixtures::tileJobImages(tiles);
    images.merge(fixtures::imagesOf({{"a2.bmp", otherTileA(W, H)}}));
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
