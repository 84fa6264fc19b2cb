// Frames join: every frame f of every cell meets frame f of every neighbour without a seam,
// with tiles that are strips, drawn masks that are strips and generated borders that move:
// the check's own result, and a count along the atlas's edges apart from it. A drawn mask
// strip one frame of which crosses an edge elsewhere is found by both, and the check names
// the frame.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "synth/colour_keys.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/terrain_set.h"
#include "tests/export/atlas_joins.h"
#include "tests/synth/tile_jobs.h"

namespace {

using atlas_joins::Point;
using atlas_joins::Shape;
using atlas_joins::footprintOf;
using atlas_joins::kShapes;
using fixtures::makePicture;


// Terrain t's tile as a strip of `frames`, each frame a flat colour of the terrain's family
// (frame f as item f), black outside the shape.
Picture tileStrip(const Shape& s, int terrain, int frames)
{
    const Footprint shape = footprintOf(s);
    std::vector<Picture> pictures;
    for (int f = 0; f < frames; ++f) {
        const Colour colour = fixtures::flatTileColour(terrain, f);
        pictures.push_back(makePicture(s.W, s.H, [&](int x, int y) { return shape.covers(x, y) ? colour : 0; }));
    }
    return fixtures::stripOf(pictures);
}

// Drawn masks of every key as strips of `frames`, each frame with its own inside.
std::array<std::vector<Picture>, 3> maskStrips(const Shape& s, int frames, int seed)
{
    std::array<std::vector<Picture>, 3> keys;
    for (int layer = 0; layer < (s.isometric ? 3 : 2); ++layer) {
        std::vector<Picture> pictures;
        for (int f = 0; f < frames; ++f) pictures.push_back(fixtures::starterMaskPicture(footprintOf(s), s.isometric, layer, seed + f));
        keys[static_cast<std::size_t>(layer)] = {fixtures::stripOf(pictures)};
    }
    return keys;
}

// A job of 2 or 3 terrains whose tiles are strips of tileFrames[t], in `variants` variants;
// the caller gives it borders, then frames() counts its frames.
fixtures::VariedJob stripJob(const Shape& s, const std::vector<int>& tileFrames, int variants)
{
    fixtures::VariedJob varied = fixtures::flatVariedJob(footprintOf(s), s.isometric, std::vector<int>(tileFrames.size(), 1), variants);
    varied.job.rowShift = s.rowShift ? 1 : 0;
    for (std::size_t t = 0; t < tileFrames.size(); ++t)
        varied.images["t" + std::to_string(t) + "-0.bmp"].sprite = fixtures::spriteFrom(tileStrip(s, static_cast<int>(t), tileFrames[t]));
    varied.job.frames.tileStrips = tileFrames;
    varied.job.frames.maskStrips.assign(tileFrames.size(), 1);
    return varied;
}

// The set's frames as the job reader counts them: the least common multiple of every strip's
// and moving border's.
void countFrames(JobSpec& job)
{
    int count = 1;
    for (const int n : job.frames.tileStrips) count = std::lcm(count, n);
    for (const int n : job.frames.maskStrips) count = std::lcm(count, n);
    if (job.generatedMasks && job.generatedMasks->animate) count = std::lcm(count, job.generatedMasks->frames);
    for (const UpperTerrain& upper : job.upperTerrains)
        if (upper.generatedMasks && upper.generatedMasks->animate) count = std::lcm(count, upper.generatedMasks->frames);
    job.frames.count = count;
    job.frames.durationsMs.assign(static_cast<std::size_t>(count), 100);
}

struct Checked {
    std::string warning;
    atlas_joins::JoinCount joins;
    TerrainSet set;
};

Checked checked(const fixtures::VariedJob& varied, const Shape& s)
{
    const Result<LoadedJob> loaded = loadJob(varied.job, 1, varied.images);
    if (!loaded) throw std::runtime_error(loaded.error);
    const std::vector<const Sources*> levels = allLevelSources(*loaded);
    return {checkWarning(varied.job, levels),
            atlas_joins::countJoins(atlas_joins::atlasOf(varied.job, *loaded), atlas_joins::edgesOf(footprintOf(s), s.isometric)), loaded->set};
}

int animatedTiles(const TerrainSet& set)
{
    int moving = 0;
    for (int cell = 0; cell < cellCount(set); ++cell) moving += isTile(set, cell) && isAnimated(set, cell);
    return moving;
}

TEST(FrameJoins, EveryFrameJoinsTheSameFrameOfEveryNeighbour)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3})
            for (const bool generated : {false, true}) {
                const std::string name = std::string(s.name) + ", " + std::to_string(terrains) + " terrains, " +
                                         (generated ? "moving generated borders in 2 variants" : "drawn mask strips");
                SCOPED_TRACE(name);
                std::vector<int> tileFrames = {2, 1, 3};
                tileFrames.resize(static_cast<std::size_t>(terrains));
                fixtures::VariedJob varied = stripJob(s, tileFrames, generated ? 2 : 1);
                JobSpec& job = varied.job;
                if (generated) {
                    job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 7, .roughness = 1000, .variants = 2, .animate = true, .frames = 4};
                    if (terrains == 3) {
                        job.upperTerrains[0].ownMasks = true;
                        job.upperTerrains[0].generatedMasks =
                            GeneratedMasks{.style = MaskStyle::ragged, .seed = 3, .roughness = 900, .animate = true, .frames = 3};
                    }
                } else {
                    fixtures::setDrawnMaskLists(varied, 1, maskStrips(s, 4, 1));
                    job.frames.maskStrips[1] = 4;
                    if (terrains == 3) {
                        fixtures::setDrawnMaskLists(varied, 2, maskStrips(s, 3, 5));
                        job.frames.maskStrips[2] = 3;
                    }
                }
                countFrames(job);
                const Checked c = checked(varied, s);
                EXPECT_EQ(c.warning, "");
                EXPECT_EQ(c.joins.differ, 0) << c.joins.first;
                EXPECT_EQ(c.joins.emptySlotsWithPixels, 0);
                EXPECT_EQ(c.set.frames, job.frames.count);
                EXPECT_GE(c.set.frames, 4);
                // The count compared cells that move, not only frames written once.
                EXPECT_GT(animatedTiles(c.set), keyCount(c.set) / 2);
            }
}

// Frame 2 of a drawn west mask strip takes tile B's pixels a little further along its west
// side: the count sees the seam, and the check says which frame.
TEST(FrameJoins, AMaskFrameThatMovesAnEdgeIsFoundInItsFrame)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3}) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(terrains) + " terrains");
            std::vector<int> tileFrames = {1, 1, 1};
            tileFrames.resize(static_cast<std::size_t>(terrains));
            fixtures::VariedJob varied = stripJob(s, tileFrames, 1);
            std::array<std::vector<Picture>, 3> keys = maskStrips(s, 4, 1);
            const std::vector<Point> west = atlas_joins::edgesOf(footprintOf(s), s.isometric)[3];
            Picture& strip = keys[0][0];
            for (std::size_t k = west.size() / 3 + 1; k < west.size() * 2 / 3; ++k) {
                Colour& pixel = strip.pixels[static_cast<std::size_t>(west[k].y * strip.width + 2 * s.W + west[k].x)];
                pixel = pixel == greenKey ? redKey : greenKey;
            }
            fixtures::setDrawnMaskLists(varied, terrains - 1, keys);
            varied.job.frames.maskStrips[static_cast<std::size_t>(terrains - 1)] = 4;
            if (terrains == 3) fixtures::setDrawnMaskLists(varied, 1, maskStrips(s, 1, 6));
            countFrames(varied.job);
            const Checked c = checked(varied, s);
            EXPECT_GT(c.joins.differ, 0) << "the count sees the seam";
            EXPECT_NE(c.warning.find("frame 2: "), std::string::npos) << c.warning;
            EXPECT_EQ(c.warning.find("frame 1: "), std::string::npos) << c.warning;
            EXPECT_EQ(c.warning.find("frame 3: "), std::string::npos) << c.warning;
            EXPECT_EQ(c.warning.find_first_of("\r\n"), std::string::npos) << c.warning;
        }
}

}  // namespace
