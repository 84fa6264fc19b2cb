// The set of many terrains made by layering their levels, against a plain reference put together
// from each level's whole tiles, coverage and origins by the rule: a pixel is the highest level's
// that took it from its tile B, empty where that level's masks are black, else the bottom
// terrain's. Also the cell files' names, the atlas limit and the loaded job's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "export/atlas.h"
#include "export/job_files.h"
#include "image/pixel_format.h"
#include "synth/corner_cells.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"
#include "synth/terrain_levels.h"
#include "synth/transition_set.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;

constexpr Colour kNeitherKey = rgb(0, 0, 255);
constexpr std::uint32_t kFromA = pixelFromColour(kFromTileA), kFromB = pixelFromColour(kFromTileB);

using synth_pictures::holed;

// Masks of both keys and neither, a different pattern for each seed; with blend, mixed colours.
Picture patternMask(int W, int H, int seed, bool blend)
{
    return makePicture(W, H, [=](int x, int y) {
        const int v = (x * (3 + seed) + y * 5 + x * y + seed * 2) % 7;
        const int red = (x * 41 + y * 17 + seed * 60) % 256;
        if (blend && (v == 2 || v == 5)) return rgb(red, 255 - red, 0);
        return v < 3 ? redKey : v < 6 ? greenKey : kNeitherKey;
    });
}

using Mode = synth_pictures::JobMode;
constexpr Mode kModes[] = {{"square 16 x 16", 16, 16, false, 0},
                           {"isometric 32 x 16, row shift", 32, 16, true, 1},
                           {"isometric 18 x 7", 18, 7, true, 0},
                           {"square 17 x 17, blend", 17, 17, false, 0, true}};

// A job of three terrains (a.bmp, b.bmp, c.bmp, each with holes), terrain 3 with masks of its
// own, written into the current folder; and each level's two-terrain job as written by hand.
struct ThreeTerrains {
    JobSpec job;
    std::vector<JobSpec> levels;
};

ThreeTerrains threeTerrains(const Mode& m)
{
    fixtures::TileJob base{.tileA = holed(synth_pictures::tileA(m.W, m.H), 7),
                           .tileB = holed(synth_pictures::tileB(m.W, m.H), 5),
                           .masks = {patternMask(m.W, m.H, 0, m.blend), patternMask(m.W, m.H, 1, m.blend),
                                     m.isometric ? patternMask(m.W, m.H, 2, m.blend) : Picture{}},
                           .isometric = m.isometric, .rowShift = m.rowShift, .blend = m.blend};
    JobSpec two = fixtures::writeTileImages(base);
    two.blend = m.blend;
    fixtures::writeBmp("c.bmp", holed(makePicture(m.W, m.H, [](int x, int y) { return rgb(90 + x, 240, 30 + y); }), 3));
    UpperTerrain upper{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", m.isometric ? "c2.bmp" : ""}, .ownMasks = true};
    for (int n = 0; n < (m.isometric ? 3 : 2); ++n) fixtures::writeBmp(upper.maskPath[n], patternMask(m.W, m.H, 3 + n, m.blend));
    ThreeTerrains t{two, {two}};
    t.job.upperTerrains = {upper};
    JobSpec second = two;
    second.tileAPath = two.tileBPath;
    second.tileBPath = "c.bmp";
    second.maskPath = upper.maskPath;
    t.levels.push_back(second);
    return t;
}

// One level's whole tiles, coverage and origins.
struct LevelPicture {
    LoadedJob loaded;
    TransitionSet coverage, origins, sharesOfB;
};

LevelPicture levelPicture(const JobSpec& level)
{
    LoadedJob loaded = *loadJob(level);
    TransitionSet coverage = *transitionCoverage(level, loaded.sources), origins = *transitionOrigins(level, loaded.sources);
    TransitionSet sharesOfB = synth_pictures::sharesOfTileB(level, loaded.sources);
    return {std::move(loaded), std::move(coverage), std::move(origins), std::move(sharesOfB)};
}

// Pixel i of two-terrain cell `cell` of the level (its colour with the coverage's alpha) and
// where it came from, as the two-terrain atlas makes it.
std::pair<std::uint32_t, std::uint32_t> twoTerrainPixel(const LevelPicture& l, int cell, std::size_t i, bool withAlpha)
{
    const Sources& s = l.loaded.sources;
    const auto tile = [&](std::size_t n) {
        const std::uint32_t alpha = l.coverage[n].pixels[i] & 0xFF;
        return l.loaded.cells[n].pixels[i] | (withAlpha ? alpha << 24 : 0u);
    };
    if (cell < 12) return {tile(static_cast<std::size_t>(cell)), l.origins[static_cast<std::size_t>(cell)].pixels[i]};
    if (cell < 14) {
        const bool a = cell == 12;
        const std::uint32_t alpha = (a ? s.thereA : s.thereB)[i] != 0 ? 0xFFu : 0u;
        return {pixelFromColour(a ? s.gridA.cells[i] : s.gridB.cells[i]) | (withAlpha ? alpha << 24 : 0u), a ? kFromA : kFromB};
    }
    const std::size_t first = cell == 14 ? 4 : 6, second = first + 1;
    const std::uint32_t o1 = l.origins[first].pixels[i], o2 = l.origins[second].pixels[i];
    // With blend, where both took the same tile, the one with the larger share of tile B.
    const auto shareOfB = [&](std::size_t n) { return l.sharesOfB[n].pixels[i] >> 16 & 0xFF; };
    if (l.loaded.job.blend && o1 == o2 && o1 != 0 && shareOfB(second) > shareOfB(first)) return {tile(second), o1};
    if (o1 == kFromB) return {tile(first), kFromB};
    if (o2 == kFromB) return {tile(second), kFromB};
    if (o1 == kFromA && o2 == kFromA) return {tile(first), kFromA};
    return {0, 0};
}

// The two-terrain cell whose quarters are tile B exactly where `b` says.
int twoTerrainCell(bool nw, bool ne, bool se, bool sw)
{
    for (int cell = 0; cell < kAtlasCells; ++cell) {
        const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
        if ((q.nw == 'B') == nw && (q.ne == 'B') == ne && (q.se == 'B') == se && (q.sw == 'B') == sw) return cell;
    }
    return -1;
}

// The atlas of N terrains by the layering rule, N^2 cells a row; cell tl*N^3 + tr*N^2 + br*N + bl.
Picture plainTerrainAtlas(const std::vector<LevelPicture>& levels, bool withAlpha)
{
    const int N = static_cast<int>(levels.size()) + 1, side = N * N;
    const int W = levels[0].loaded.sources.W, H = levels[0].loaded.sources.H;
    return makePicture(side * W, side * H, [&](int X, int Y) -> std::uint32_t {
        const int cell = Y / H * side + X / W;
        const std::size_t i = static_cast<std::size_t>(Y % H) * W + static_cast<std::size_t>(X % W);
        const int tl = cell / (N * N * N), tr = cell / (N * N) % N, br = cell / N % N, bl = cell % N;
        for (int k = N - 1; k >= 1; --k) {
            const auto [pixel, origin] = twoTerrainPixel(levels[static_cast<std::size_t>(k - 1)],
                                                         twoTerrainCell(tl >= k, tr >= k, br >= k, bl >= k), i, withAlpha);
            if (origin == kFromB || (origin == kFromA && k == 1)) return pixel;
            if (origin != kFromA) return 0;
        }
        return 0;
    });
}

// The atlas a band of `bandRows` rows at a time.
std::vector<std::uint32_t> atlasInBands(const TerrainLevels& levels, int bandRows, int threads)
{
    const int side = levels.terrains * levels.terrains, width = side * levels.W, height = side * levels.H;
    std::vector<std::uint32_t> atlas(static_cast<std::size_t>(width) * height);
    for (int first = 0; first < height; first += bandRows)
        terrainAtlasRows(levels, first, std::min(bandRows, height - first), atlas.data() + static_cast<std::size_t>(first) * width, threads);
    return atlas;
}

// Where two pixel lists first differ, for a short message; -1 when they are the same.
template <typename Pixels>
long firstDifference(const std::vector<std::uint32_t>& a, const Pixels& b)
{
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// Every one of the 81 cells of three terrains, with alpha and without, in bands of any height
// and on several threads.
TEST(TerrainAtlas, ThreeTerrainsAreLayeredLevelByLevel)
{
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        const ThreeTerrains t = threeTerrains(m);
        std::vector<LevelPicture> plain;
        for (const JobSpec& level : t.levels) plain.push_back(levelPicture(level));
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(withAlpha ? "with alpha" : "without alpha");
            const Result<LoadedLevels> loaded = loadLevels(t.job, withAlpha);
            ASSERT_TRUE(loaded) << loaded.error;
            const Picture expected = plainTerrainAtlas(plain, withAlpha);
            ASSERT_TRUE(loaded->levels.cells) << "small levels have their cells made ahead";
            for (const auto& [bandRows, threads] : {std::pair{expected.height, 1}, std::pair{7, 3}, std::pair{1, 2}})
                EXPECT_EQ(firstDifference(atlasInBands(loaded->levels, bandRows, threads), expected.pixels), -1)
                    << bandRows << " rows a band on " << threads << " threads";
            // The same with each level's cell rows made as they are needed, as for a large set.
            std::vector<const Sources*> sources;
            for (const auto& level : loaded->sources) sources.push_back(level.get());
            const Result<TerrainLevels> rowByRow = levelsOf(t.job, sources, {.withAlpha = withAlpha, .cellsAhead = false});
            ASSERT_TRUE(rowByRow && !rowByRow->cells);
            EXPECT_EQ(firstDifference(atlasInBands(*rowByRow, 7, 3), expected.pixels), -1) << "row by row";
        }
    }
}

// Four terrains: terrain 4 lies over three others, each level above the first with masks of
// its own, so a cell's rows take pixels from up to three levels over the bottom one. The atlas
// asked for in bands from several threads at once, its levels' cells not yet made, is the
// reference; so is each band asked for alone.
TEST(TerrainAtlas, FourTerrainsFromSeveralThreadsAtOnce)
{
    for (const Mode& m : {kModes[0], kModes[2], kModes[3]}) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        ThreeTerrains t = threeTerrains(m);
        fixtures::writeBmp("d.bmp", holed(makePicture(m.W, m.H, [](int x, int y) { return rgb(200, 20 + y, 60 + x); }), 4));
        UpperTerrain upper{.tilePath = "d.bmp", .maskPath = {"d0.bmp", "d1.bmp", m.isometric ? "d2.bmp" : ""}, .ownMasks = true};
        for (int n = 0; n < (m.isometric ? 3 : 2); ++n) fixtures::writeBmp(upper.maskPath[n], patternMask(m.W, m.H, 6 + n, m.blend));
        t.job.upperTerrains.push_back(upper);
        JobSpec third = t.levels[1];
        third.tileAPath = "c.bmp";
        third.tileBPath = "d.bmp";
        third.maskPath = upper.maskPath;
        t.levels.push_back(third);
        std::vector<LevelPicture> plain;
        for (const JobSpec& level : t.levels) plain.push_back(levelPicture(level));
        for (const bool withAlpha : {false, true}) {
            SCOPED_TRACE(withAlpha ? "with alpha" : "without alpha");
            const Picture expected = plainTerrainAtlas(plain, withAlpha);
            const Result<LoadedLevels> loaded = loadLevels(t.job, withAlpha);
            ASSERT_TRUE(loaded && loaded->levels.cells) << loaded.error;
            const int width = expected.width, height = expected.height;
            // Bands of 5 rows (which straddle rows of cells), every fourth band to each thread.
            constexpr int kBandRows = 5, kCallers = 4;
            std::vector<std::uint32_t> atlas(static_cast<std::size_t>(width) * height, 0xDEADBEEFu);
            std::vector<std::thread> callers;
            for (int caller = 0; caller < kCallers; ++caller)
                callers.emplace_back([&, caller] {
                    for (int first = caller * kBandRows; first < height; first += kCallers * kBandRows)
                        terrainAtlasRows(loaded->levels, first, std::min(kBandRows, height - first),
                                         atlas.data() + static_cast<std::size_t>(first) * width, 2);
                });
            for (std::thread& caller : callers) caller.join();
            EXPECT_EQ(firstDifference(atlas, expected.pixels), -1) << "bands from " << kCallers << " threads";
            EXPECT_EQ(firstDifference(atlasInBands(loaded->levels, 3, 1), expected.pixels), -1) << "one thread";
        }
    }
}

// One level is today's atlas: the same sixteen cells in the same places, byte for byte.
TEST(TerrainAtlas, TwoTerrainsThroughTheLayersAreTheTwoTerrainAtlas)
{
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        const JobSpec job = threeTerrains(m).levels[0];
        for (const bool withAlpha : {false, true}) {
            const Result<LoadedLevels> loaded = loadLevels(job, withAlpha);
            ASSERT_TRUE(loaded) << loaded.error;
            const int width = kAtlasColumns * m.W, height = kAtlasRows * m.H;
            std::vector<std::uint32_t> today(static_cast<std::size_t>(width) * height);
            atlasRows(loaded->levels.bands[0], 0, height, today.data());
            EXPECT_EQ(atlasInBands(loaded->levels, 5, 2), today);
        }
    }
}

// A terrain without masks takes the nearest ones below it; each level's tiles are its two
// terrains', named as the job named them.
TEST(TerrainAtlas, EachLevelIsATwoTerrainJob)
{
    JobSpec job;
    job.tileAPath = "a.png";
    job.tileBPath = "b.png";
    job.maskPath = {"bw.png", "bs.png", ""};
    job.imageOrigins[1] = {"j:9: terrain 2 tile", "b.png"};
    job.upperTerrains = {{.tilePath = "c.png", .name = "water"},
                         {.tilePath = "d.png", .maskPath = {"dw.png", "ds.png", ""}, .ownMasks = true},
                         {.tilePath = "e.png", .imageOrigins = {ImageOrigin{"j:20: terrain 5 tile", "e.png"}}}};
    struct Case {
        int level;
        const char *tileA, *tileB, *westMask, *tileBName, *tileBAt;
    };
    for (const Case& c : {Case{1, "a.png", "b.png", "bw.png", "", "j:9: terrain 2 tile"},
                          Case{2, "b.png", "c.png", "bw.png", "water", ""},
                          Case{3, "c.png", "d.png", "dw.png", "", ""},
                          Case{4, "d.png", "e.png", "dw.png", "", "j:20: terrain 5 tile"}}) {
        SCOPED_TRACE(c.level);
        const JobSpec level = levelJob(job, c.level);
        EXPECT_EQ(level.tileAPath, c.tileA);
        EXPECT_EQ(level.tileBPath, c.tileB);
        EXPECT_EQ(level.maskPath[0], c.westMask);
        EXPECT_EQ(level.terrainBName, c.tileBName);
        EXPECT_EQ(level.imageOrigins[1].at, c.tileBAt);
        EXPECT_EQ(terrainCount(level), 2);
    }
}

TEST(TerrainAtlas, TilesOfAnotherSizeAreRefusedNamingTheTerrain)
{
    fixtures::TempDir dir;
    ThreeTerrains t = threeTerrains(kModes[0]);
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(8, 8));
    t.job.imageOrigins[1] = {"j.quilt.toml:9: terrain 2 tile", "b.bmp"};
    const Result<LoadedLevels> loaded = loadLevels(t.job, false);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error, "j.quilt.toml:9: terrain 2 tile: 'b.bmp' is 8 x 8, not 16 x 16 as terrain 1's tile: every terrain's tile takes one size");
}

TEST(TerrainAtlas, TooBigAnAtlasIsRefusedBeforeAnythingIsMade)
{
    // No bands: nothing may be made from them.
    struct Case {
        int terrains, W, H;
        const char* message;
    };
    for (const Case& c : {Case{3, 2048, 2048, "a set of 3 terrains with tiles of 2048 x 2048 makes an atlas of 18432 x 18432 pixels, "
                                              "and an atlas is at most 16384 x 16384.\r\nnothing saved."},
                          Case{8, 257, 64, "a set of 8 terrains with tiles of 257 x 64 makes an atlas of 16448 x 4096 pixels, "
                                           "and an atlas is at most 16384 x 16384.\r\nnothing saved."}}) {
        const auto levels = std::make_shared<const TerrainLevels>(TerrainLevels{c.terrains, c.W, c.H, {}});
        const JobSpec job;
        const Result<std::vector<ExportFile>> files = jobExportFiles(JobLevels{&job, levels}, {.format = ImageFormat::png});
        ASSERT_FALSE(files);
        EXPECT_EQ(files.error, c.message);
    }
    EXPECT_TRUE(terrainAtlasFits(cornerSet(8, 256, 256)));
    EXPECT_TRUE(terrainAtlasFits(cornerSet(3, 1820, 1820)));
    EXPECT_FALSE(terrainAtlasFits(cornerSet(3, 1821, 16)));
}

TEST(TerrainAtlas, CellFilesAreNamedByTheirCorners)
{
    struct Case {
        int terrains, cell;
        const char* name;
    };
    for (const Case& c : {Case{3, 0, "cell-0000.png"}, Case{3, 1 * 27 + 2 * 9 + 1 * 3 + 0, "cell-1210.png"},
                          Case{8, 4095, "cell-7777.png"}, Case{2, kFirstDiagonalCell, "cell-0101.png"},
                          Case{2, kTileBCell, "cell-1111.png"}, Case{2, 0, "cell-1001.png"}})
        EXPECT_EQ(cellFileName(c.terrains, c.cell, ImageFormat::png), c.name) << c.terrains << " terrains, cell " << c.cell;
}

// The preview's cells: with three terrains every cell of the atlas, with two the diagonals
// beside the tiles; cellSprite answers every cell of the set and no other.
TEST(TerrainAtlas, TheLoadedJobHoldsEveryCell)
{
    fixtures::TempDir dir;
    const ThreeTerrains t = threeTerrains(kModes[1]);
    for (const JobSpec& job : {t.levels[0], t.job}) {
        const int N = terrainCount(job);
        SCOPED_TRACE(N);
        const LoadedJob loaded = *loadJob(job, 2);
        const Result<LoadedLevels> levels = loadLevels(job, false);
        ASSERT_TRUE(levels);
        const int cells = N == 2 ? kAtlasCells : atlasCellCount(N);
        for (int cell = 0; cell < cells; ++cell) {
            const Sprite* sprite = cellSprite(loaded, cell);
            ASSERT_NE(sprite, nullptr) << cell;
            std::vector<std::uint32_t> expected(static_cast<std::size_t>(16) * 32);
            layeredCellRows(levels->levels, cell, 0, 16, expected.data());
            EXPECT_EQ(firstDifference(expected, sprite->pixels), -1) << "cell " << cell;
        }
        EXPECT_EQ(cellSprite(loaded, cells), nullptr);
        EXPECT_EQ(cellSprite(loaded, -1), nullptr);
    }
}

}  // namespace
