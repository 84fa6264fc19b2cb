// A set's frames: frame f of every cell is the still cell made from frame f mod n of each strip
// it uses (a terrain's tile files, a terrain's drawn masks), the frames cut out here and made
// into a still job of their own. Square and isometric, two and three terrains, with variants;
// a cell that shows nothing that moves is written once, as its frame 0.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "synth/corner_map.h"
#include "synth/footprint.h"
#include "synth/loaded_job.h"
#include "synth/terrain_frames.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

// A job with its pictures by path; a strip's picture holds all its frames.
struct PictureJob {
    JobSpec job;
    std::map<std::string, Picture> pictures;
};

// What one case animates: each terrain's tile files (one still file when the list is {1}),
// each a strip of tileFrames[t]; terrains 2 and up take masks of their own when maskFrames
// names a count for them (0: the masks of the terrain below).
struct Animation {
    const char* name;
    bool isometric;
    std::vector<int> tileFiles;   // files in terrain t's list
    std::vector<int> tileFrames;  // frames in each of terrain t's files
    std::vector<int> maskFrames;  // frames in terrain t's drawn masks (index 0 unused)
    int variants = 1;
};

// Frame f of terrain t's file i: a texture of its own in every pixel, so that two frames, two
// files or two terrains never agree on a pixel.
Picture tileFrame(int W, int H, int terrain, int item, int frame)
{
    return makePicture(W, H, [=](int x, int y) { return rgb(30 + 60 * terrain + 7 * frame + x, 20 + 40 * item + 3 * y, 90 + 23 * frame + 5 * terrain); });
}

PictureJob animatedJob(const Animation& a)
{
    const int W = a.isometric ? 18 : 9, H = a.isometric ? 8 : 9;
    const Footprint shape = ownFootprint(W, H, a.isometric);
    const int terrains = static_cast<int>(a.tileFiles.size());
    PictureJob made;
    JobSpec& job = made.job;
    job.isometric = a.isometric ? 1 : 0;
    job.textures = Textures::inPlace;
    job.outputName = "moving";
    job.variants.count = a.variants;
    job.variants.tiles.resize(static_cast<std::size_t>(terrains));
    job.variants.masks.resize(static_cast<std::size_t>(terrains));
    for (int t = 0; t < terrains; ++t) {
        const int strip = a.tileFrames[static_cast<std::size_t>(t)];
        std::vector<std::string> paths;
        for (int i = 0; i < a.tileFiles[static_cast<std::size_t>(t)]; ++i) {
            std::vector<Picture> frames;
            for (int f = 0; f < strip; ++f) frames.push_back(tileFrame(W, H, t, i, f));
            paths.push_back("t" + std::to_string(t) + "-" + std::to_string(i) + ".bmp");
            made.pictures[paths.back()] = fixtures::stripOf(frames);
        }
        if (paths.size() > 1) job.variants.tiles[static_cast<std::size_t>(t)].paths = paths;
        if (t < 2) {
            (t == 0 ? job.tileAPath : job.tileBPath) = paths.front();
        } else {
            job.upperTerrains.push_back({.tilePath = paths.front()});
        }
    }
    // Drawn masks: each key a strip whose frames differ inside and agree along every edge.
    for (int t = 1; t < terrains; ++t) {
        const int strip = a.maskFrames[static_cast<std::size_t>(t)];
        if (t >= 2 && strip == 0) continue;
        std::array<std::string, 3> paths{};
        for (int layer = 0; layer < (a.isometric ? 3 : 2); ++layer) {
            std::vector<Picture> frames;
            for (int f = 0; f < strip; ++f) frames.push_back(fixtures::starterMaskPicture(shape, a.isometric, layer, f + t));
            paths[static_cast<std::size_t>(layer)] = "m" + std::to_string(t) + "-" + std::to_string(layer) + ".bmp";
            made.pictures[paths[static_cast<std::size_t>(layer)]] = fixtures::stripOf(frames);
        }
        if (t == 1) {
            job.maskPath = paths;
        } else {
            job.upperTerrains[static_cast<std::size_t>(t - 2)].maskPath = paths;
            job.upperTerrains[static_cast<std::size_t>(t - 2)].ownMasks = true;
        }
    }
    JobFrames& frames = job.frames;
    frames.tileStrips = a.tileFrames;
    frames.maskStrips.assign(static_cast<std::size_t>(terrains), 1);
    int count = 1;
    for (int t = 0; t < terrains; ++t) {
        count = std::lcm(count, a.tileFrames[static_cast<std::size_t>(t)]);
        if (t >= 1 && a.maskFrames[static_cast<std::size_t>(t)] > 0) {
            frames.maskStrips[static_cast<std::size_t>(t)] = a.maskFrames[static_cast<std::size_t>(t)];
            count = std::lcm(count, a.maskFrames[static_cast<std::size_t>(t)]);
        }
    }
    frames.count = count;
    frames.durationsMs.assign(static_cast<std::size_t>(count), 120);
    return made;
}

// The still job of frame f: every strip's path replaced by the path of its frame f mod n, cut
// out of the strip here.
PictureJob stillFrameJob(const PictureJob& animated, int frame)
{
    PictureJob still{animated.job, animated.pictures};
    JobSpec& job = still.job;
    const auto cut = [&](std::string& path, int strip) {
        if (path.empty()) return;
        const std::string framed = path + "@" + std::to_string(frame % strip) + ".bmp";
        still.pictures[framed] = fixtures::frameOfStrip(animated.pictures.at(path), strip, frame % strip);
        path = framed;
    };
    const JobFrames& frames = animated.job.frames;
    const auto tileStripOf = [&](int t) { return frames.tileStrips[static_cast<std::size_t>(t)]; };
    const auto maskStripOf = [&](int t) { return frames.maskStrips[static_cast<std::size_t>(t)]; };
    cut(job.tileAPath, tileStripOf(0));
    cut(job.tileBPath, tileStripOf(1));
    for (std::string& path : job.maskPath) cut(path, maskStripOf(1));
    for (std::size_t u = 0; u < job.upperTerrains.size(); ++u) {
        cut(job.upperTerrains[u].tilePath, tileStripOf(static_cast<int>(u) + 2));
        for (std::string& path : job.upperTerrains[u].maskPath) cut(path, maskStripOf(static_cast<int>(u) + 2));
    }
    for (std::size_t t = 0; t < job.variants.tiles.size(); ++t)
        for (std::string& path : job.variants.tiles[t].paths) cut(path, tileStripOf(static_cast<int>(t)));
    job.frames = {};
    return still;
}

LoadedJob loaded(const PictureJob& made)
{
    Result<LoadedJob> job = loadJob(made.job, 1, fixtures::imagesOf(made.pictures));
    if (!job) throw std::runtime_error(job.error);
    return std::move(*job);
}

int differingPixels(const Sprite& a, const Sprite& b)
{
    if (a.pixels.size() != b.pixels.size()) return -1;
    int differ = 0;
    for (std::size_t n = 0; n < a.pixels.size(); ++n) differ += a.pixels[n] != b.pixels[n];
    return differ;
}

TEST(FrameCells, EachFrameOfEveryCellIsTheStillCellOfThatFrameOfEachStrip)
{
    const Animation cases[] = {
        {"square, two terrains: tiles of 3 and 2 frames", false, {1, 1}, {3, 2}, {0, 1}},
        {"isometric, two terrains: tiles of 3 and 2 frames", true, {1, 1}, {3, 2}, {0, 1}},
        {"square, two still tiles, masks of 4 frames", false, {1, 1}, {1, 1}, {0, 4}},
        {"isometric, tile B of 2 frames, masks of 3", true, {1, 1}, {1, 2}, {0, 3}},
        {"square, three terrains: the top one's tile of 3 and its own masks of 2", false, {1, 1, 1}, {1, 1, 3}, {0, 1, 2}},
        {"isometric, three terrains: tiles of 2, 1, 3, the top one on the masks below", true, {1, 1, 1}, {2, 1, 3}, {0, 2, 0}},
        {"square, variants: lists of 2 strips of 3 and of 3 still files, masks of 2", false, {2, 3}, {3, 1}, {0, 2}, 4},
        {"isometric, variants: three terrains, lists of strips of 2 and 3", true, {2, 1, 2}, {2, 1, 3}, {0, 1, 1}, 3},
    };
    for (const Animation& a : cases) {
        SCOPED_TRACE(a.name);
        const PictureJob animated = animatedJob(a);
        const LoadedJob moving = loaded(animated);
        const TerrainSet& set = moving.set;
        ASSERT_EQ(set.frames, animated.job.frames.count);
        ASSERT_EQ(set.variants, a.variants);
        int compared = 0, animatedTiles = 0;
        for (int f = 0; f < set.frames; ++f) {
            const LoadedJob still = loaded(stillFrameJob(animated, f));
            for (int key = 0; key < keyCount(set); ++key)
                for (int v = 0; v < set.variants; ++v) {
                    const CellCorners corners = cornersOfAtlasCell(set.terrains, key);
                    const int cell = cellOfKey(set, {corners, v, f});
                    const Sprite* expected = cellSprite(still, cellOfKey(still.set, {corners, v}));
                    const Sprite* actual = cellSprite(moving, cell);
                    ASSERT_TRUE(expected && actual);
                    EXPECT_EQ(differingPixels(*expected, *actual), 0) << "key " << key << ", variant " << v << ", frame " << f;
                    ++compared;
                }
        }
        // Frames that differ are written, each of them: the cell moves. Here every frame of a
        // strip differs in every pixel, so a cell that shows a strip moves.
        for (int key = 0; key < keyCount(set); ++key)
            for (int v = 0; v < set.variants; ++v) {
                const CellCorners corners = cornersOfAtlasCell(set.terrains, key);
                const int first = cellOfKey(set, {corners, v, 0});
                if (!isTile(set, first)) continue;
                bool differs = false;
                for (int f = 1; f < set.frames; ++f) differs = differs || differingPixels(*cellSprite(moving, first), *cellSprite(moving, first + f)) != 0;
                EXPECT_EQ(isAnimated(set, first), differs) << "key " << key << ", variant " << v;
                for (int f = 1; f < set.frames; ++f) EXPECT_EQ(isWritten(set, first + f), differs) << "key " << key << ", variant " << v;
                animatedTiles += isAnimated(set, first);
            }
        EXPECT_EQ(compared, keyCount(set) * set.variants * set.frames);
        EXPECT_GT(animatedTiles, 0);
    }
}

// Only the terrain on top moves: the cells of the two still terrains below it are written once,
// as frame 0, their other frame slots empty; each cell it touches has every frame.
TEST(FrameCells, ACellOfStillTerrainsOnlyIsWrittenOnce)
{
    for (const bool isometric : {false, true}) {
        SCOPED_TRACE(isometric ? "isometric" : "square");
        const PictureJob animated = animatedJob({"", isometric, {1, 1, 1}, {1, 1, 4}, {0, 1, 1}});
        const LoadedJob moving = loaded(animated);
        const TerrainSet& set = moving.set;
        ASSERT_EQ(set.frames, 4);
        ASSERT_EQ(cellCount(set), 81 * 4);
        EXPECT_EQ(set.columns, 9 * 4);
        int still = 0;
        for (int key = 0; key < keyCount(set); ++key) {
            const CellCorners c = cornersOfAtlasCell(set.terrains, key);
            const bool touchesTop = c.topLeft == 2 || c.topRight == 2 || c.bottomRight == 2 || c.bottomLeft == 2;
            const int first = cellOfKey(set, {c, 0, 0});
            EXPECT_TRUE(isTile(set, first));
            EXPECT_EQ(isAnimated(set, first), touchesTop) << "key " << key;
            for (int f = 1; f < 4; ++f) {
                EXPECT_EQ(first + f, cellOfKey(set, {c, 0, f})) << "frames lie side by side";
                EXPECT_FALSE(isTile(set, first + f));
                EXPECT_EQ(isWritten(set, first + f), touchesTop) << "key " << key << ", frame " << f;
                EXPECT_EQ(frameCell(set, first, f), touchesTop ? first + f : first) << "key " << key << ", frame " << f;
                EXPECT_EQ(cellSprite(moving, first + f)->pixels, cellSprite(moving, frameCell(set, first, f))->pixels);
            }
            still += !touchesTop;
        }
        EXPECT_EQ(still, 16);
    }
}

}  // namespace
