// The files of a set of variants: each variant's weight in tileset.tsx and tileset.tres, a
// variant whose pixels are an earlier one's written once (no cell file, no wang tile, no Godot
// tile, an empty atlas slot), and the sample map's choice of variants in sample.tmx and
// sample.tscn, read back from the files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "export/godot_files.h"
#include "export/job_files.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "image/sprites.h"
#include "synth/corner_map.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/starter_masks.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"
#include "tests/export/godot_reader.h"
#include "tests/export/xml_checks.h"
#include "tests/synth/tile_jobs.h"

namespace {

using godot_reader::numbers;

constexpr int kW = 10, kH = 10, kVariants = 6;

// Three terrains: terrain 1 of two files weighing 3 and 1, terrain 2 of three weighing 6, 3
// and 1, terrain 3 of one, which takes terrain 2's borders; in 6 variants.
fixtures::VariedJob threeTerrainsTwoLists(std::uint32_t variantSeed = 0)
{
    fixtures::VariedJob varied = fixtures::flatVariedJob(ownFootprint(kW, kH, false), false, {2, 3, 1}, kVariants);
    varied.job.variants.weights = {{3, 1}, {6, 3, 1}, {}};
    varied.job.variants.seed = variantSeed;
    varied.job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 9, .roughness = 700};
    return varied;
}

// What the weights must come out as, from the job's lists alone: variant v of a key takes file
// v mod n of each terrain on its corners (terrain 2 between terrains 1 and 3 is hidden by the
// same borders), weighing the product of those files' shares; a variant that takes the same
// files as an earlier one is that one, and adds its weight to it. By cell: weight 0 for a cell
// not written.
std::map<int, double> expectedWeights(const TerrainSet& set)
{
    const std::vector<std::vector<double>> share = {{0.75, 0.25}, {0.6, 0.3, 0.1}, {1.0}};
    const int keys = keyCount(set);
    std::map<int, double> weights;
    for (int key = 0; key < keys; ++key) {
        const CellCorners c = cellKey(set, key).corners;
        std::set<int> on = {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft};
        std::map<std::vector<int>, int> first;
        for (int v = 0; v < kVariants; ++v) {
            std::vector<int> files;
            double weight = 1;
            for (const int t : on) {
                const std::vector<double>& s = share[static_cast<std::size_t>(t)];
                files.push_back(v % static_cast<int>(s.size()));
                weight *= s[static_cast<std::size_t>(files.back())];
            }
            const auto [at, added] = first.insert({files, key + v * keys});
            weights[key + v * keys] = 0;
            weights[at->second] += weight;
        }
    }
    return weights;
}

LoadedJob exported(const fixtures::VariedJob& varied, const std::string& folder)
{
    Result<LoadedJob> loaded = loadJob(varied.job, 1, varied.images);
    if (!loaded) throw std::runtime_error(loaded.error);
    const Result<std::vector<ExportFile>> files =
        jobExportFiles(&*loaded, {.format = ImageFormat::png, .tiled = true, .godot = true, .cells = true});
    if (!files) throw std::runtime_error(files.error);
    if (!exportFiles(folder, *files)) throw std::runtime_error("not written");
    return std::move(*loaded);
}

// A weight as written, or 1 where none is.
double weightOf(const std::optional<std::string>& written)
{
    return written ? std::stod(*written) : 1.0;
}

TEST(VariantFiles, WeightsAreTheProductsOfTheFilesSharesAndEqualPicturesAreWrittenOnce)
{
    fixtures::TempDir dir;
    const LoadedJob loaded = exported(threeTerrainsTwoLists(), "out");
    const TerrainSet& set = loaded.set;
    const int keys = keyCount(set), columns = set.columns;
    const std::map<int, double> expected = expectedWeights(set);
    ASSERT_EQ(static_cast<int>(expected.size()), cellCount(set));
    int once = 0;
    for (const auto& [cell, weight] : expected) once += weight == 0;
    EXPECT_GT(once, 0);

    // Tiled: a wang tile of its key's corners for every written cell only, its weight as the
    // tile's probability (none where it is 1), every colour of probability 1.
    pugi::xml_document tsx;
    ASSERT_EQ(xml_checks::loadXmlFile(tsx, "out/tileset.tsx"), "");
    const pugi::xml_node tileset = tsx.child("tileset");
    EXPECT_EQ(tileset.attribute("tilecount").as_int(), cellCount(set));
    const pugi::xml_node wangset = tileset.child("wangsets").child("wangset");
    for (const pugi::xml_node& colour : wangset.children("wangcolor")) EXPECT_STREQ(colour.attribute("probability").value(), "1");
    std::map<int, std::string> wangIds;
    for (const pugi::xml_node& tile : wangset.children("wangtile")) wangIds[tile.attribute("tileid").as_int()] = tile.attribute("wangid").value();
    std::map<int, std::string> probabilities;
    for (const pugi::xml_node& tile : tileset.children("tile")) probabilities[tile.attribute("id").as_int()] = tile.attribute("probability").value();

    // Godot: each written cell with its three centres, each of them the cell's weight.
    const godot_reader::GodotText tres = godot_reader::readGodotText(fixtures::readFile("out/tileset.tres"));
    godot_reader::expectLoadableText(tres, "gd_resource", "tileset.tres");
    ASSERT_GE(tres.sections.size(), 3u);
    const auto tiles = godot_reader::tilesOf(tres.sections[2]);

    const std::map<std::string, std::string> files = fixtures::folderFiles("out");
    Sprite atlas = *LoadSpriteImage("out/atlas.png");
    ASSERT_EQ(atlas.width, columns * kW);
    ASSERT_EQ(atlas.height, atlasCellRows(set) * kH);

    for (const auto& [cell, weight] : expected) {
        const std::string name = "cell " + std::to_string(cell);
        const bool written = weight > 0;
        EXPECT_EQ(isWritten(set, cell), written) << name;
        EXPECT_NEAR(isWritten(set, cell) ? cellWeight(set, cell) : 0.0, weight, 1e-12) << name;
        EXPECT_EQ(wangIds.count(cell), written ? 1u : 0u) << name;
        if (written) {
            EXPECT_EQ(wangIds[cell], cellWangId(3, cell % keys)) << name << ": its key's corners";
        }
        EXPECT_NEAR(probabilities.count(cell) ? std::stod(probabilities[cell]) : written ? 1.0 : 0.0, weight, 1e-12) << name;
        if (written && weight == 1.0) {
            EXPECT_EQ(probabilities.count(cell), 0u) << name;
        }
        EXPECT_EQ(files.count(cellFileName(set, cellKey(set, cell), ImageFormat::png)), written ? 1u : 0u) << name;
        for (int alternative = 0; alternative < 3; ++alternative) {
            const auto tile = tiles.find({cell % columns, cell / columns, alternative});
            ASSERT_EQ(tile != tiles.end(), written) << name << "/" << alternative;
            if (!written) continue;
            const auto p = tile->second.properties.find("probability");
            EXPECT_NEAR(weightOf(p == tile->second.properties.end() ? std::nullopt : std::optional(p->second)), weight, 1e-12) << name;
        }
        int drawn = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) drawn += atlas.row((cell / columns) * kH + y)[(cell % columns) * kW + x] != 0;
        EXPECT_EQ(drawn, written ? kW * kH : 0) << name << " in the atlas";
    }
    EXPECT_EQ(wangIds.size(), probabilities.size() + static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), [](const auto& e) {
                                                        return e.second == 1.0;
                                                    })));
}

// The cells of sample.tmx and sample.tscn are the ones mapCell picks for each place with the
// job's variant_seed, of the key of its corners; another seed picks others.
TEST(VariantFiles, TheSampleMapsChoiceIsTheSameInTiledAndGodot)
{
    fixtures::TempDir dir;
    std::map<std::uint32_t, std::vector<int>> chosen;
    for (const std::uint32_t seed : {0u, 12345u}) {
        const std::string folder = "seed" + std::to_string(seed);
        const LoadedJob loaded = exported(threeTerrainsTwoLists(seed), folder);
        const TerrainSet& set = loaded.set;
        const CornerMap map = sampleCornerMap(3);
        std::vector<int> expected;
        for (int r = 0; r < map.rows; ++r)
            for (int c = 0; c < map.columns; ++c) expected.push_back(mapCell(set, map, c, r, seed));

        pugi::xml_document tmx;
        ASSERT_EQ(xml_checks::loadXmlFile(tmx, folder + "/sample.tmx"), "");
        std::vector<int> tiled = numbers(tmx.child("map").child("layer").child("data").text().get());
        for (int& gid : tiled) --gid;
        EXPECT_EQ(tiled, expected) << "seed " << seed;

        const godot_reader::GodotText tscn = godot_reader::readGodotText(fixtures::readFile(folder + "/sample.tscn"));
        godot_reader::expectLoadableText(tscn, "gd_scene", "sample.tscn");
        const std::string data = godot_reader::valueOf(tscn.sections.at(3), "tile_map_data");
        const std::vector<int> bytes = numbers(data.substr(16, data.size() - 17));
        ASSERT_EQ(bytes.size(), 2 + 12 * expected.size());
        const auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
        std::vector<int> godot(expected.size(), -1);
        for (std::size_t n = 0; n < expected.size(); ++n) {
            const std::size_t at = 2 + 12 * n;
            godot[static_cast<std::size_t>(u16(at + 2) * map.columns + u16(at))] = u16(at + 8) * set.columns + u16(at + 6);
        }
        EXPECT_EQ(godot, expected) << "seed " << seed;
        std::set<int> variants;
        for (const int cell : expected) variants.insert(cell / keyCount(set));
        EXPECT_GT(variants.size(), 2u) << "the map shows several variants";
        chosen[seed] = expected;
    }
    int differ = 0;
    for (std::size_t n = 0; n < chosen[0].size(); ++n) differ += chosen[0][n] != chosen[12345][n];
    EXPECT_GT(differ, static_cast<int>(chosen[0].size()) / 5);
}

}  // namespace
