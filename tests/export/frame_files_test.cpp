// The files of a set that moves, read back: the atlas puts a key's frames side by side in one
// row, a cell that does not move written once as its frame 0 with its other slots empty; the
// cells' files are cell-TLTRBRBL-f (cell-TLTRBRBL-v-f with variants); tileset.tsx gives every
// tile that moves an <animation> of its frames in order with their durations and no frame a
// wang id; tileset.tres gives its base tile animation_columns and each frame's duration in
// seconds before its alternatives, and declares no tile in a frame's cell; the sample maps
// place tiles, never a frame.
#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "export/atlas.h"
#include "export/job_files.h"
#include "export/save_tiles.h"
#include "image/sprites.h"
#include "synth/corner_map.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/terrain_set.h"
#include "tests/export/godot_reader.h"
#include "tests/export/xml_checks.h"
#include "tests/synth/tile_jobs.h"

namespace {

using fixtures::makePicture;

struct Moving {
    const char* name;
    bool isometric;
    int W, H;
    std::vector<int> tileFiles;   // files in terrain t's list
    std::vector<int> tileFrames;  // frames in each file of terrain t
    int variants;
    std::vector<int> durations;
};

// Three square terrains, the top one a strip of 4 frames of their own durations; two isometric
// ones in 2 variants, terrain 2 a strip of 3.
const Moving kJobs[] = {
    {"square, three terrains, the top one moving", false, 10, 10, {1, 1, 1}, {1, 1, 4}, 1, {100, 150, 200, 250}},
    {"isometric, two terrains in 2 variants, terrain 2 moving", true, 18, 8, {2, 1}, {1, 3}, 2, {70, 80, 1000}},
};

// Tile strips of flat colours of each terrain's family (frame f of file i as item 3 i + f),
// black outside the shape; generated borders that stay still.
fixtures::VariedJob movingJob(const Moving& m)
{
    const Footprint shape = ownFootprint(m.W, m.H, m.isometric);
    fixtures::VariedJob varied = fixtures::flatVariedJob(shape, m.isometric, m.tileFiles, m.variants);
    for (std::size_t t = 0; t < m.tileFiles.size(); ++t)
        for (int i = 0; i < m.tileFiles[t]; ++i) {
            std::vector<Picture> frames;
            for (int f = 0; f < m.tileFrames[t]; ++f) {
                const Colour colour = fixtures::flatTileColour(static_cast<int>(t), 3 * i + f);
                frames.push_back(makePicture(m.W, m.H, [&](int x, int y) { return shape.covers(x, y) ? colour : 0; }));
            }
            varied.images["t" + std::to_string(t) + "-" + std::to_string(i) + ".bmp"].sprite = fixtures::spriteFrom(fixtures::stripOf(frames));
        }
    JobSpec& job = varied.job;
    job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = 4, .roughness = 800};
    job.frames.count = static_cast<int>(m.durations.size());
    job.frames.durationsMs = m.durations;
    job.frames.tileStrips = m.tileFrames;
    job.frames.maskStrips.assign(m.tileFrames.size(), 1);
    return varied;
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

// The cell's file name, from its key alone.
std::string cellFile(const CellCorners& c, int variant, int frame, bool variants)
{
    return "cell-" + std::to_string(c.topLeft) + std::to_string(c.topRight) + std::to_string(c.bottomRight) + std::to_string(c.bottomLeft) +
           (variants ? "-" + std::to_string(variant) : "") + "-" + std::to_string(frame) + ".png";
}

TEST(FrameFiles, TheAtlasHoldsAKeysFramesSideBySideAndAStillCellOnce)
{
    for (const Moving& m : kJobs) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        const LoadedJob loaded = exported(movingJob(m), "out");
        const TerrainSet& set = loaded.set;
        const int n = set.terrains, F = static_cast<int>(m.durations.size()), side = n * n, keys = n * n * n * n;
        ASSERT_EQ(set.frames, F);
        ASSERT_EQ(set.columns, side * F);
        const Sprite atlas = *LoadSpriteImage("out/atlas.png");
        ASSERT_EQ(atlas.width, side * F * m.W);
        ASSERT_EQ(atlas.height, keys / side * m.variants * m.H);
        const std::map<std::string, std::string> files = fixtures::folderFiles("out");
        int cellFiles = 0, written = 0, still = 0;
        for (const auto& [name, bytes] : files) cellFiles += name.rfind("cell-", 0) == 0;
        for (int key = 0; key < keys; ++key)
            for (int v = 0; v < m.variants; ++v) {
                const CellCorners c = cornersOfAtlasCell(n, key);
                // A variant that takes no terrain's list is variant 0 again, written as it.
                bool listed = false;
                for (const int t : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft}) listed = listed || m.tileFiles[static_cast<std::size_t>(t)] > 1;
                const bool copy = v > 0 && !listed;
                const bool moves = isAnimated(set, cellOfKey(set, {c, v, 0}));
                still += !copy && !moves;
                for (int f = 0; f < F; ++f) {
                    const std::string name = "key " + std::to_string(key) + ", variant " + std::to_string(v) + ", frame " + std::to_string(f);
                    // Variant v's block of rows, the key's place in it, its frame f cells right.
                    const int row = v * (keys / side) + key / side, column = key % side * F + f;
                    const int cell = cellOfKey(set, {c, v, f});
                    ASSERT_EQ(cell, row * set.columns + column) << name;
                    const bool own = isWritten(set, cell);
                    EXPECT_EQ(own, !copy && (f == 0 || moves)) << name;
                    written += own;
                    EXPECT_EQ(files.count(cellFile(c, v, f, m.variants > 1)), own ? 1u : 0u) << name;
                    int differ = 0, drawn = 0;
                    for (int y = 0; y < m.H; ++y)
                        for (int x = 0; x < m.W; ++x) {
                            const std::uint32_t pixel = atlas.row(row * m.H + y)[column * m.W + x];
                            drawn += pixel != 0;
                            differ += (pixel & 0xFFFFFF) != (cellSprite(loaded, cell)->row(y)[x] & 0xFFFFFF);
                        }
                    if (own) {
                        EXPECT_EQ(differ, 0) << name;
                        EXPECT_GT(drawn, 0) << name;
                    } else {
                        EXPECT_EQ(drawn, 0) << name << ": an empty slot";
                    }
                }
            }
        EXPECT_EQ(cellFiles, written);
        // Square: the 16 cells of terrains 1 and 2 alone; isometric: terrain 1's, in both variants.
        EXPECT_EQ(still, m.isometric ? 2 : 16);
    }
}

TEST(FrameFiles, EachMovingTileListsItsFramesInTiledAndGodot)
{
    for (const Moving& m : kJobs) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        const LoadedJob loaded = exported(movingJob(m), "out");
        const TerrainSet& set = loaded.set;
        const int F = set.frames, columns = set.columns;
        std::set<int> tiles, moving;
        for (int cell = 0; cell < cellCount(set); ++cell) {
            if (!isTile(set, cell)) continue;
            tiles.insert(cell);
            if (isAnimated(set, cell)) moving.insert(cell);
            EXPECT_EQ(cell % F, 0) << "a tile is a frame 0";
        }
        ASSERT_FALSE(moving.empty());
        ASSERT_LT(moving.size(), tiles.size());

        // Tiled: wang ids on the tiles alone, an animation on each that moves.
        pugi::xml_document tsx;
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "out/tileset.tsx"), "");
        const pugi::xml_node tileset = tsx.child("tileset");
        EXPECT_EQ(tileset.attribute("tilecount").as_int(), cellCount(set));
        EXPECT_EQ(tileset.attribute("columns").as_int(), columns);
        std::set<int> wangTiles;
        for (const pugi::xml_node& tile : tileset.child("wangsets").child("wangset").children("wangtile"))
            wangTiles.insert(tile.attribute("tileid").as_int());
        EXPECT_EQ(wangTiles, tiles);
        std::set<int> animated;
        for (const pugi::xml_node& tile : tileset.children("tile")) {
            const int id = tile.attribute("id").as_int();
            const pugi::xml_node animation = tile.child("animation");
            if (!animation) continue;
            animated.insert(id);
            std::vector<int> ids, durations;
            for (const pugi::xml_node& frame : animation.children("frame")) {
                ids.push_back(frame.attribute("tileid").as_int());
                durations.push_back(frame.attribute("duration").as_int());
            }
            std::vector<int> expected;
            for (int f = 0; f < F; ++f) expected.push_back(id + f);
            EXPECT_EQ(ids, expected) << "tile " << id;
            EXPECT_EQ(durations, m.durations) << "tile " << id;
        }
        EXPECT_EQ(animated, moving);

        // Godot: a base tile that moves says its frames first, then its alternatives; no tile
        // in a frame's cell, no animation on a still one.
        const godot_reader::GodotText tres = godot_reader::readGodotText(fixtures::readFile("out/tileset.tres"));
        godot_reader::expectLoadableText(tres, "gd_resource", "tileset.tres");
        ASSERT_GE(tres.sections.size(), 3u);
        const godot_reader::Section& source = tres.sections[2];
        std::set<int> declared;
        for (const auto& [at, tile] : godot_reader::tilesOf(source)) declared.insert(std::get<1>(at) * columns + std::get<0>(at));
        EXPECT_EQ(declared, tiles);
        std::map<int, std::vector<std::pair<std::string, std::string>>> before;  // each tile's lines before its alternative 0
        std::set<int> seen;
        for (const auto& [key, value] : source.properties) {
            const std::size_t colon = key.find(':'), slash = key.find('/');
            if (colon == std::string::npos || slash == std::string::npos) continue;
            const int cell = std::stoi(key.substr(colon + 1, slash - colon - 1)) * columns + std::stoi(key.substr(0, colon));
            if (key.substr(slash) == "/0") seen.insert(cell);
            if (key.find("/animation") != std::string::npos) {
                EXPECT_EQ(seen.count(cell), 0u) << key << " after the tile's alternatives";
                before[cell].emplace_back(key.substr(slash + 1), value);
            }
        }
        std::set<int> withAnimation;
        for (const auto& [cell, lines] : before) {
            withAnimation.insert(cell);
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(F + 1)) << "cell " << cell;
            EXPECT_EQ(lines[0], std::make_pair(std::string("animation_columns"), std::to_string(F))) << "cell " << cell;
            for (int f = 0; f < F; ++f) {
                EXPECT_EQ(lines[static_cast<std::size_t>(f + 1)].first, "animation_frame_" + std::to_string(f) + "/duration") << "cell " << cell;
                EXPECT_DOUBLE_EQ(std::stod(lines[static_cast<std::size_t>(f + 1)].second), m.durations[static_cast<std::size_t>(f)] / 1000.0)
                    << "cell " << cell;
            }
        }
        EXPECT_EQ(withAnimation, moving);
    }
}

// The sample maps place tiles, each a frame 0 the map editors play: in sample.tmx and
// sample.tscn alike, a moving one among them.
TEST(FrameFiles, TheSampleMapsPlaceTilesNotTheirFrames)
{
    for (const Moving& m : kJobs) {
        SCOPED_TRACE(m.name);
        fixtures::TempDir dir;
        const LoadedJob loaded = exported(movingJob(m), "out");
        const TerrainSet& set = loaded.set;
        pugi::xml_document tmx;
        ASSERT_EQ(xml_checks::loadXmlFile(tmx, "out/sample.tmx"), "");
        std::vector<int> tiled = godot_reader::numbers(tmx.child("map").child("layer").child("data").text().get());
        ASSERT_FALSE(tiled.empty());
        int moving = 0;
        for (const int gid : tiled) {
            EXPECT_TRUE(isTile(set, gid - 1)) << "gid " << gid;
            moving += isAnimated(set, gid - 1);
        }
        EXPECT_GT(moving, 0);

        const godot_reader::GodotText tscn = godot_reader::readGodotText(fixtures::readFile("out/sample.tscn"));
        godot_reader::expectLoadableText(tscn, "gd_scene", "sample.tscn");
        const std::string data = godot_reader::valueOf(tscn.sections.at(3), "tile_map_data");
        const std::vector<int> bytes = godot_reader::numbers(data.substr(16, data.size() - 17));
        ASSERT_EQ(bytes.size(), 2 + 12 * tiled.size());
        for (std::size_t n = 0; n < tiled.size(); ++n) {
            const std::size_t at = 2 + 12 * n;
            const int x = bytes[at + 6] | bytes[at + 7] << 8, y = bytes[at + 8] | bytes[at + 9] << 8;
            EXPECT_TRUE(isTile(set, y * set.columns + x)) << "atlas cell " << x << ", " << y;
        }
    }
}

}  // namespace
