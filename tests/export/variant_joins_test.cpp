// Variants join: every variant of every cell key meets every variant of every neighbour without
// a seam, counted here along the cells' edges as the atlas holds them, apart from the check's
// own count; a drawn variant mask that crosses an edge elsewhere is found by both and named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/colour_keys.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/export/atlas_joins.h"
#include "tests/synth/tile_jobs.h"

namespace {

using atlas_joins::Edges;
using atlas_joins::JoinCount;
using atlas_joins::Point;
using atlas_joins::Shape;
using atlas_joins::footprintOf;
using atlas_joins::kShapes;
using atlas_joins::edgesOf;


// A job of 2 or 3 terrains of 2, 3 and 1 tile files, in 4 variants: variant v takes file
// v mod 2, v mod 3 and the one.
fixtures::VariedJob variedJob(const Shape& s, int terrains)
{
    std::vector<int> files = {2, 3, 1};
    files.resize(static_cast<std::size_t>(terrains));
    fixtures::VariedJob varied = fixtures::flatVariedJob(footprintOf(s), s.isometric, files, 4);
    varied.job.rowShift = s.rowShift ? 1 : 0;
    return varied;
}

// The starter masks of the shape, with an inside of its own for each `pattern` above 0.
Picture drawnMask(const Shape& s, int layer, int pattern)
{
    return fixtures::starterMaskPicture(footprintOf(s), s.isometric, layer, pattern);
}

// Lists of drawn masks for a terrain: 2 west masks, 3 south-west ones and, isometric, 1
// north-west one, each with its own inside.
std::array<std::vector<Picture>, 3> drawnLists(const Shape& s, int seed)
{
    std::array<std::vector<Picture>, 3> lists;
    lists[0] = {drawnMask(s, 0, 0), drawnMask(s, 0, 1 + seed)};
    lists[1] = {drawnMask(s, 1, 0), drawnMask(s, 1, 2 + seed), drawnMask(s, 1, 3 + seed)};
    if (s.isometric) lists[2] = {drawnMask(s, 2, 4 + seed)};
    return lists;
}

struct Checked {
    std::string warning;
    std::size_t variantEdges = 0;
    JoinCount joins;
};

Checked checked(const fixtures::VariedJob& varied, const Edges& edges)
{
    const Result<LoadedJob> loaded = loadJob(varied.job, 1, varied.images);
    if (!loaded) throw std::runtime_error(loaded.error);
    const std::vector<const Sources*> levels = allLevelSources(*loaded);
    return {checkWarning(varied.job, levels), variantEdges(varied.job, levels).size(), atlas_joins::countJoins(atlas_joins::atlasOf(varied.job, *loaded), edges)};
}

// Generated borders in several variants, and drawn masks in lists that agree along the edges:
// square and both diamonds, two and three terrains, the check finds nothing and neither does the
// count here.
TEST(VariantJoins, EveryVariantJoinsEveryVariantOfEveryNeighbour)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3})
            for (const bool generated : {true, false}) {
                const std::string name = std::string(s.name) + ", " + std::to_string(terrains) + " terrains, " +
                                         (generated ? "generated borders" : "drawn mask lists");
                SCOPED_TRACE(name);
                fixtures::VariedJob varied = variedJob(s, terrains);
                if (generated) {
                    varied.job.generatedMasks = GeneratedMasks{.style = MaskStyle::ragged, .seed = 11, .roughness = 1000, .variants = 3};
                    if (terrains == 3) {
                        UpperTerrain& upper = varied.job.upperTerrains[0];
                        upper.ownMasks = true;
                        upper.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 5, .roughness = 800, .variants = 2};
                    }
                } else {
                    fixtures::setDrawnMaskLists(varied, 1, drawnLists(s, 0));
                    if (terrains == 3) fixtures::setDrawnMaskLists(varied, 2, drawnLists(s, 3));
                }
                const Checked c = checked(varied, edgesOf(footprintOf(s), s.isometric));
                EXPECT_EQ(c.warning, "");
                EXPECT_EQ(c.variantEdges, 0u);
                EXPECT_EQ(c.joins.differ, 0) << c.joins.first;
                EXPECT_EQ(c.joins.emptySlotsWithPixels, 0);
                // The variants are not all one picture: the count compared cells that differ.
                const TerrainSet set = jobSet(varied.job, s.W, s.H);
                int written = 0;
                for (int cell = 0; cell < cellCount(set); ++cell) written += isWritten(set, cell);
                EXPECT_GT(written, keyCount(set) * 2);
            }
}

// A variant's west mask that meets an edge elsewhere than the first one's: the count here sees
// it, and the check names the variant, the key and its file.
TEST(VariantJoins, ADrawnVariantMaskThatMovesAnEdgeIsNamed)
{
    for (const Shape& s : kShapes)
        for (const int terrains : {2, 3}) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(terrains) + " terrains");
            fixtures::VariedJob varied = variedJob(s, terrains);
            std::array<std::vector<Picture>, 3> lists = drawnLists(s, 0);
            // Variant 1's west mask takes tile B's pixels a little further along its west side.
            const Footprint shape = footprintOf(s);
            const std::vector<Point> west = edgesOf(shape, s.isometric)[3];
            Picture& moved = lists[0][1];
            for (std::size_t k = 0; k < west.size(); ++k) {
                Colour& pixel = moved.pixels[static_cast<std::size_t>(west[k].y * s.W + west[k].x)];
                if (k > west.size() / 3 && k < west.size() * 2 / 3) pixel = pixel == greenKey ? redKey : greenKey;
            }
            fixtures::setDrawnMaskLists(varied, terrains - 1, lists);
            if (terrains == 3) fixtures::setDrawnMaskLists(varied, 1, drawnLists(s, 3));
            const Checked c = checked(varied, edgesOf(shape, s.isometric));
            EXPECT_GT(c.joins.differ, 0) << "the count sees the seam";
            EXPECT_GT(c.variantEdges, 0u);
            const std::string owner = terrains == 3 ? "terrain 3 " : "";
            const std::string named = "variants do not join: variant 1's " + owner + "masks.west 'm" + std::to_string(terrains - 1) + "-west-1.bmp' crosses the ";
            EXPECT_NE(c.warning.find(named), std::string::npos) << c.warning;
        }
}

}  // namespace
