// The Tiled files of a job, read back from disk with an XML parser: every tile's corners in the
// tileset against what its atlas cell shows, and the sample map against the built-in one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <pugixml.hpp>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "synth/terrain_variants.h"
#include "export/job_files.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "export/xml_text.h"
#include "image/sprites.h"
#include "synth/job.h"
#include "tests/export/corner_map_checks.h"
#include "tests/export/xml_checks.h"
#include "synth/sample_map_cells.h"
#include "synth/transition_set.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;
using synth_pictures::origin;

// Builds small jobs, writes their export into a temporary folder and checks that what the tileset
// and the map say agrees with the atlas pixels and with the job. For two terrains the masks put
// tile B in known quarters and the tiles' pixels tell which tile they came from, so one sampled
// pixel per quarter is enough to confirm a tile's corner colours. With more terrains the corners
// are worked out from each tile id, and the table this gives then decodes the sample map. An
// export has to come before anything is read from "out". The tests of names and of escaping work
// on values in memory.
enum Quarter { NW, NE, SW, SE };

// The quarter of a W x H tile that (x, y) lies in: halves of a square; on a diamond the wedge
// around each point (NW the top, NE the right, SE the bottom, SW the left).
Quarter quarterAt(int x, int y, int W, int H, bool isometric)
{
    if (!isometric) return y < H / 2 ? (x < W / 2 ? NW : NE) : (x < W / 2 ? SW : SE);
    // The 0.5 added to x and y takes the pixel's centre, and dividing by W and H puts both axes in
    // the range -0.5 to 0.5. The wedges then meet on the lines |u| = |v| whatever the tile's
    // proportions.
    const double u = (x + 0.5) / W - 0.5, v = (y + 0.5) / H - 0.5;
    // In a 32 x 16 tile, pixel (16, 4) gives u = 0.016 and v = -0.219, so it is in the top wedge.
    // A pixel exactly on a diagonal passes neither strict comparison and goes to the right or left
    // wedge by the sign of u.
    if (-v > std::abs(u)) return NW;
    if (v > std::abs(u)) return SE;
    return u > 0 ? NE : SW;
}

// Where each quarter is sampled: well inside it.
std::pair<int, int> samplePoint(Quarter q, int W, int H, bool isometric)
{
    // In a 16 x 16 tile these are (4, 4), (12, 4), (4, 12) and (12, 12), the middle of each
    // quarter and far from the halves where the masks change.
    if (!isometric) return {q == NW || q == SW ? W / 4 : 3 * W / 4, q == NW || q == NE ? H / 4 : 3 * H / 4};
    switch (q) {
    case NW: return {W / 2, H / 4};
    case NE: return {3 * W / 4, H / 2};
    case SE: return {W / 2, 3 * H / 4};
    default: return {W / 4, H / 2};
    }
}

constexpr Colour kNeitherKey = rgb(0, 0, 255);

// Masks drawn as the tile set expects: tile B on the west side, in the south-west corner, in
// the north-west corner (isometric only). A few pixels match neither key and stay black.
Picture mask(int layer, int W, int H, bool isometric)
{
    return makePicture(W, H, [=](int x, int y) {
        // Two pixels above the middle row, (7, 6) and (7, 7) in the square mode, (11, 6) and (11,
        // 7) in the isometric one. They must stay clear of every point samplePoint returns, or a
        // corner check would read black instead of a tile's pixel.
        if (x == W / 4 + 3 && (y == H / 2 - 2 || y == H / 2 - 1)) return kNeitherKey;
        const Quarter q = quarterAt(x, y, W, H, isometric);
        // Layer 0 covers two quarters, NW and SW, which on a diamond are the top and left wedges.
        // Layers 1 and 2 cover a single one each.
        const bool b = layer == 0 ? q == NW || q == SW : layer == 1 ? q == SW : q == NW;
        return b ? greenKey : redKey;
    });
}

struct Mode {
    const char* name;
    int W, H;
    bool isometric;
    std::int32_t rowShift;
};
// The square mode has no third mask and expects no grid element. Only the isometric mode has W
// different from H, so only there would a width written in place of a height be noticed.
constexpr Mode kModes[] = {{"square 16 x 16", 16, 16, false, 0}, {"isometric 32 x 16, rowShift 1", 32, 16, true, 1}};

// Loads and builds the job and exports it with its Tiled files into out/.
LoadedJob exportWithTiledFiles(const Mode& m)
{
    // The third mask is an empty picture in the square mode. The loaded job is returned because
    // one test compares its cells with the atlas; the other callers want only the files.
    LoadedJob loaded = fixtures::loadTileJob({.tileA = synth_pictures::tileA(m.W, m.H),
                           .tileB = synth_pictures::tileB(m.W + 3, m.H + 2),  // larger: its top-left counts
                           .masks = {mask(0, m.W, m.H, m.isometric), mask(1, m.W, m.H, m.isometric),
                                     m.isometric ? mask(2, m.W, m.H, true) : Picture{}},
                           .isometric = m.isometric,
                           .rowShift = m.rowShift});
    const Result<std::vector<ExportFile>> files = jobExportFiles(&loaded, {.format = ImageFormat::bmp, .tiled = true});
    // These are EXPECTs because gtest's ASSERT macros return without a value and so do not compile
    // in a function that returns something.
    EXPECT_TRUE(files);
    EXPECT_TRUE(exportFiles("out", *files));
    return loaded;
}

Picture cell(const Picture& atlas, int n, int W, int H)
{
    // The atlas has four cells to a row, numbered from the top left. Cell 14 of the square mode is
    // in column 2 and row 3, so its pixels start at (32, 48).
    return makePicture(W, H, [&](int x, int y) { return atlas.at(n % 4 * W + x, n / 4 * H + y); });
}

std::vector<int> numbers(const std::string& list)
{
    std::vector<int> values;
    std::stringstream in(list);
    // stoi skips leading white space, so a line break after a comma in CSV map data does no harm.
    // An item without a number throws and fails the test.
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoi(item));
    return values;
}

std::vector<std::string> childNames(const pugi::xml_node& node)
{
    std::vector<std::string> names;
    // The names come in document order, so comparing the list checks the order of the elements as
    // well as which ones are there.
    for (const pugi::xml_node& child : node.children()) names.push_back(child.name());
    return names;
}

TEST(TiledFiles, EveryTilesCornersMatchItsAtlasCell)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        exportWithTiledFiles(m);
        pugi::xml_document doc;
        // The loader answers with an error text, empty on success. The check is fatal because
        // everything below reads from doc.
        ASSERT_EQ(xml_checks::loadXmlFile(doc, "out/tileset.tsx"), "") << m.name;
        const pugi::xml_node tileset = doc.child("tileset");
        // In pugixml, empty() on an attribute means that the attribute is missing, not that its
        // value is blank, so these two lines ask only that both are present.
        EXPECT_FALSE(tileset.attribute("version").empty());
        EXPECT_FALSE(tileset.attribute("tiledversion").empty());
        EXPECT_EQ(tileset.attribute("tilewidth").as_int(), m.W) << m.name;
        EXPECT_EQ(tileset.attribute("tileheight").as_int(), m.H) << m.name;
        EXPECT_EQ(tileset.attribute("tilecount").as_int(), 16);
        EXPECT_EQ(tileset.attribute("columns").as_int(), 4);
        using Names = std::vector<std::string>;
        const Names children = m.isometric ? Names{"grid", "image", "wangsets"} : Names{"image", "wangsets"};
        EXPECT_EQ(childNames(tileset), children) << m.name;
        if (m.isometric) {
            EXPECT_STREQ(tileset.child("grid").attribute("orientation").value(), "isometric");
            EXPECT_EQ(tileset.child("grid").attribute("width").as_int(), m.W);
            EXPECT_EQ(tileset.child("grid").attribute("height").as_int(), m.H);
        }
        const pugi::xml_node image = tileset.child("image");
        EXPECT_STREQ(image.attribute("source").value(), "atlas.bmp");
        EXPECT_STREQ(image.attribute("trans").value(), "000000");
        const Picture atlas = SpritePicture(*LoadSpriteImage("out/atlas.bmp"));
        // Fatal, because cell() goes on to read as far as column 4 * W - 1 and row 4 * H - 1.
        ASSERT_EQ(atlas.width, 4 * m.W) << m.name;
        ASSERT_EQ(atlas.height, 4 * m.H) << m.name;
        EXPECT_EQ(image.attribute("width").as_int(), atlas.width);
        EXPECT_EQ(image.attribute("height").as_int(), atlas.height);

        // A missing element gives a null node here, not a crash. Its attributes read as "" or 0,
        // so the comparisons that follow report the failure.
        const pugi::xml_node wangset = tileset.child("wangsets").child("wangset");
        EXPECT_STREQ(wangset.attribute("type").value(), "corner");
        EXPECT_EQ(std::distance(wangset.children("wangcolor").begin(), wangset.children("wangcolor").end()), 2);
        std::set<int> ids;
        std::set<std::vector<int>> patterns;
        for (const pugi::xml_node& tile : wangset.children("wangtile")) {
            const int id = tile.attribute("tileid").as_int();
            ids.insert(id);
            const std::vector<int> wangid = numbers(tile.attribute("wangid").value());
            // Fatal, because the slots up to index 7 are read next.
            ASSERT_EQ(wangid.size(), 8u) << m.name << ", tile " << id;
            patterns.insert(wangid);
            // The OR is 0 only if all four numbers are 0. The even slots stand for a tile's edges,
            // which a set of type "corner" leaves unset.
            EXPECT_EQ(wangid[0] | wangid[2] | wangid[4] | wangid[6], 0) << m.name << ", tile " << id;
            // Slots 1, 3, 5, 7: NE, SE, SW, NW; colour 1 is tile A, 2 tile B.
            const std::pair<Quarter, int> corners[] = {
                {NE, wangid[1]}, {SE, wangid[3]}, {SW, wangid[5]}, {NW, wangid[7]}};
            for (const auto& [quarter, colour] : corners) {
                // For the north-east quarter of tile 5 in the square mode the point is (12, 4).
                // That cell starts at (16, 16), so the atlas pixel looked at is (28, 20).
                const auto [x, y] = samplePoint(quarter, m.W, m.H, m.isometric);
                EXPECT_EQ(origin(cell(atlas, id, m.W, m.H).at(x, y)), colour == 1 ? 'A' : 'B')
                    << m.name << ", tile " << id << ", quarter " << quarter;
            }
        }
        // Sixteen different ids of which the smallest is 0 and the largest 15 can only be 0 to 15,
        // so no cell of the atlas is left out.
        EXPECT_EQ(ids.size(), 16u) << m.name;
        EXPECT_EQ(*ids.begin(), 0);
        EXPECT_EQ(*ids.rbegin(), 15);
        // Two colours on four corners make 2 * 2 * 2 * 2 = 16 patterns, so sixteen different ones
        // are all there are, as long as the colours are 1 and 2.
        EXPECT_EQ(patterns.size(), 16u) << m.name << ": each corner pattern once";
    }
}

TEST(TiledFiles, AtlasCellsAreTheTilesTheBaseTilesAndTheDiagonals)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        const LoadedJob loaded = exportWithTiledFiles(m);
        const Picture atlas = SpritePicture(*LoadSpriteImage("out/atlas.bmp"));
        // The atlas keeps the job's first twelve cells at their own indexes. Slots 12 and 13 hold
        // the plain tiles and 14 and 15 the two diagonals, an order the map test below relies on
        // too.
        for (int n = 0; n < 12; ++n) {
            const Picture tile = SpritePicture(loaded.cells[static_cast<std::size_t>(n)]);
            EXPECT_TRUE(samePicture(cell(atlas, n, m.W, m.H), tile, "cell")) << m.name << ", cell " << n;
        }
        EXPECT_TRUE(samePicture(cell(atlas, 12, m.W, m.H), synth_pictures::tileA(m.W, m.H), "tile A")) << m.name;
        // The job was given a tile B of W + 3 by H + 2 pixels. Comparing with one of W by H checks
        // that it was cropped from the top left and not scaled or centred.
        EXPECT_TRUE(samePicture(cell(atlas, 13, m.W, m.H), synth_pictures::tileB(m.W, m.H), "tile B")) << m.name;
        // From tile B where either corner tile took the pixel from B, from A where both took it
        // from A, black where a mask matched neither key.
        const std::pair<std::size_t, std::size_t> parts[] = {{4, 5}, {6, 7}};
        // Diagonal 14 is put together from cells 4 and 5, diagonal 15 from cells 6 and 7.
        for (int d = 0; d < 2; ++d) {
            const Picture first = SpritePicture(loaded.cells[parts[d].first]);
            const Picture second = SpritePicture(loaded.cells[parts[d].second]);
            const Picture expected = makePicture(m.W, m.H, [&](int x, int y) {
                const Colour a = first.at(x, y), b = second.at(x, y);
                // B is asked for first, so it wins over both A and black: black in one cell and B
                // in the other gives B, while black and A gives black.
                if (origin(a) == 'B') return a;
                if (origin(b) == 'B') return b;
                return origin(a) == 'A' && origin(b) == 'A' ? a : Colour{0};
            });
            const Picture diagonal = cell(atlas, 14 + d, m.W, m.H);
            EXPECT_TRUE(samePicture(diagonal, expected, "diagonal")) << m.name << ", cell " << 14 + d;
            if (d == 0) {
                // Makes sure that the black case really occurs. Without a black pixel in cell 14
                // the comparison above would pass without having tried that rule.
                EXPECT_GT(std::count(diagonal.pixels.begin(), diagonal.pixels.end(), Colour{0}), 0) << m.name;
            }
        }
    }
}

TEST(TiledFiles, SampleMapIsTheBuiltInMap)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        exportWithTiledFiles(m);
        pugi::xml_document doc;
        ASSERT_EQ(xml_checks::loadXmlFile(doc, "out/sample.tmx"), "") << m.name;
        const pugi::xml_node map = doc.child("map");
        EXPECT_STREQ(map.attribute("orientation").value(), m.isometric ? "isometric" : "orthogonal");
        EXPECT_STREQ(map.attribute("renderorder").value(), "right-down");
        EXPECT_EQ(map.attribute("width").as_int(), 16);
        EXPECT_EQ(map.attribute("height").as_int(), 16);
        EXPECT_EQ(map.attribute("tilewidth").as_int(), m.W);
        EXPECT_EQ(map.attribute("tileheight").as_int(), m.H);
        // Tile ids in the map data are offset by this number, which is why 1 is taken from every
        // gid below.
        EXPECT_EQ(map.child("tileset").attribute("firstgid").as_int(), 1);
        EXPECT_STREQ(map.child("tileset").attribute("source").value(), "tileset.tsx");
        EXPECT_EQ(std::distance(map.children("layer").begin(), map.children("layer").end()), 1);
        const pugi::xml_node data = map.child("layer").child("data");
        EXPECT_STREQ(data.attribute("encoding").value(), "csv");
        const std::vector<int> gids = numbers(data.text().get());
        // 16 x 16 places. The check is fatal because the loop uses each index on SampleMap as
        // well.
        ASSERT_EQ(gids.size(), 256u);
        for (std::size_t i = 0; i < gids.size(); ++i) {
            const int id = gids[i] - 1;
            // SampleMap writes the plain tiles as -1 and -2, while the atlas has them in cells 12
            // and 13. A gid of 14 is id 13 and must meet -2; a gid of 1 is id 0 and must meet 0.
            EXPECT_EQ(id == 12 ? -1 : id == 13 ? -2 : id, SampleMap[i]) << m.name << ", cell " << i;
        }
    }
}

// A TOML job names its terrains; without names, or in a classic job, the tiles' file names do.
TEST(TiledFiles, TerrainNames)
{
    // The tileset takes the last part of the output name, or "terrain" where there is none, as for
    // "" and "/". A terrain without a name takes its file name less the last extension only, so
    // "grass.v2.bmp" gives "grass.v2"; without a file either it is "tile A" or "tile B".
    const struct {
        JobSpec job;
        const char* tileset;
        const char* terrainA;
        const char* terrainB;
    } cases[] = {
        {{.tileAPath = "art/grass.v2.bmp", .tileBPath = "sand", .maskPath = {}, .outputName = "out/grass-sand"}, "grass-sand", "grass.v2", "sand"},
        {{.tileAPath = "art/grass.bmp", .tileBPath = "art/sand.bmp", .maskPath = {}, .outputName = "out", .terrainAName = "meadow",
          .terrainBName = "beach"}, "out", "meadow", "beach"},
        {{.tileAPath = "art/grass.bmp", .tileBPath = "", .maskPath = {}, .outputName = "", .terrainBName = "beach"}, "terrain", "grass", "beach"},
        {{.tileAPath = "", .tileBPath = "", .maskPath = {}, .outputName = "/"}, "terrain", "tile A", "tile B"},
        // File names may hold what names may not: each such byte or character as U+FFFD.
        {{.tileAPath = "art/gr\x01ss.bmp", .tileBPath = "s\xFF.bmp", .maskPath = {}, .outputName = "out/is\tle"},
         "is\xEF\xBF\xBDle", "gr\xEF\xBF\xBDss", "s\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const TiledNames names = tiledNames(c.job);
        EXPECT_EQ(names.tileset, c.tileset) << c.tileset;
        EXPECT_EQ(names.terrainA, c.terrainA) << c.tileset;
        EXPECT_EQ(names.terrainB, c.terrainB) << c.tileset;
    }
}

// Every byte alone between two letters, and text with what XML escapes: in an attribute in either
// kind of quotes and as an element's text, it reads back as it was, tab and line breaks included,
// but for what XML cannot hold (the other control characters, bytes that are not UTF-8, U+FFFE
// and U+FFFF), which reads as U+FFFD.
TEST(XmlText, EveryByteAndNamesBeyondAsciiReadBack)
{
    const std::string replaced = "\xEF\xBF\xBD";
    // A well-formed character that XML forbids becomes one U+FFFD, while malformed UTF-8 becomes
    // one for each byte. So U+FFFF, three bytes long, gives a single mark, but the surrogate ED A0
    // 80 gives three. A lead byte cut off at the end of the text gives one.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"a & b < c > d \" e ' f \\ g", "a & b < c > d \" e ' f \\ g"},
        {"Wiese gr\xC3\xBC" "n \xC2\xA7 \xF0\x9F\x8C\xBF", "Wiese gr\xC3\xBC" "n \xC2\xA7 \xF0\x9F\x8C\xBF"},
        {"]]> --> <!-- &amp; &#1; <![CDATA[", "]]> --> <!-- &amp; &#1; <![CDATA["},
        {"\t", "\t"},
        {"two\r\nlines\n", "two\r\nlines\n"},
        {"x\xEF\xBF\xBFy\xEF\xBF\xBE", "x" + replaced + "y" + replaced},
        {"gr\xC3", "gr" + replaced},
        {"\xED\xA0\x80", replaced + replaced + replaced},
    };
    for (int b = 0; b < 256; ++b) {
        const std::string one = std::string("a") + static_cast<char>(b) + "z";
        // Bytes from 0x80 up are not UTF-8 when a plain letter follows, so they are replaced. 0x7F
        // is a control character, yet XML 1.0 allows it, and it counts as held.
        const bool held = b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x80);
        cases.emplace_back(one, held ? one : "a" + replaced + "z");
    }
    for (const auto& [text, expected] : cases) {
        const std::string escaped = xmlEscaped(text);
        // The same escaped text has to work in all three places, so both kinds of quotes must be
        // escaped. Tabs and line breaks need character references, since a parser turns them into
        // spaces in an attribute and reads a literal CR LF as LF.
        const std::string xml = "<a double=\"" + escaped + "\" single='" + escaped + "'>" + escaped + "</a>";
        pugi::xml_document doc;
        ASSERT_EQ(xml_checks::loadXml(doc, xml), "") << testing::PrintToString(text) << " as " << xml;
        const pugi::xml_node a = doc.child("a");
        EXPECT_EQ(a.attribute("double").value(), expected) << testing::PrintToString(text);
        EXPECT_EQ(a.attribute("single").value(), expected) << testing::PrintToString(text);
        EXPECT_EQ(a.text().get(), expected) << testing::PrintToString(text);
    }
}

// Jobs of three and four terrains built by hand, the names of some left to their tiles' files.
struct ManyTerrainCase {
    const char* name;
    JobSpec job;
    // The names expected in the tileset, from terrain A and B up through the upper terrains. The
    // length of this list is also the N the test reckons with.
    std::vector<std::string> terrains;
};

// A given name is kept even if another terrain has it, and only names taken from files are
// numbered when they repeat. In the last case three terrains get "grass" from their files and
// become "grass", "grass 2" and "grass 3", while the one given the name "grass" keeps it. With
// neither name nor file, a terrain is called by its place, as in "terrain 4".
std::vector<ManyTerrainCase> manyTerrainCases()
{
    return {
        {"square, 3 terrains, PNG",
         {.tileAPath = "art/water.png", .tileBPath = "art/sand.png", .maskPath = {}, .outputName = "out/isle",
          .terrainAName = "sea", .upperTerrains = {{.tilePath = "art/grass.v2.png"}}},
         {"sea", "sand", "grass.v2"}},
        {"isometric, 4 terrains, BMP",
         {.tileAPath = "water.bmp", .tileBPath = "sand.bmp", .maskPath = {}, .outputName = "isle", .isometric = 1,
          .upperTerrains = {{.tilePath = "grass.bmp", .name = "meadow"}, {.tilePath = "", .name = ""}}},
         {"water", "sand", "meadow", "terrain 4"}},
        {"square, one tile for several terrains, named only by it",
         {.tileAPath = "art/grass.bmp", .tileBPath = "sand.bmp", .maskPath = {}, .outputName = "isle",
          .upperTerrains = {{.tilePath = "grass.bmp"}, {.tilePath = "more/grass.bmp", .name = "grass"}, {.tilePath = "grass.png"}}},
         {"grass", "sand", "grass 2", "grass", "grass 3"}},
    };
}

// The tsx of a many-terrain job lists every cell of the N^2 x N^2 atlas once, with the corners
// its index says (c = top-left N^3 + top-right N^2 + bottom-right N + bottom-left), and N named
// terrains in distinct colours, red and green first; the tmx paints a map whose cells join.
TEST(TiledFiles, ManyTerrainsTilesetAndSampleMap)
{
    for (const ManyTerrainCase& t : manyTerrainCases()) {
        fixtures::TempDir dir;
        // W and H differ only in the isometric case, where H is half of W. For three terrains the
        // atlas has 81 cells in 9 columns and is 108 pixels wide.
        const int n = static_cast<int>(t.terrains.size()), W = 12, H = t.job.isometric ? 6 : 12;
        // The format follows the shape so that both atlas names, .png and .bmp, are tried.
        const ImageFormat format = t.job.isometric ? ImageFormat::bmp : ImageFormat::png;
        const Result<std::vector<ExportFile>> files = tiledFiles(t.job, jobSet(t.job, W, H), format);
        ASSERT_TRUE(files) << t.name;
        ASSERT_TRUE(exportFiles("out", *files)) << t.name;
        pugi::xml_document tsx, tmx;
        // The two error texts are joined, so the result is empty only if both files were read.
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "out/tileset.tsx") + xml_checks::loadXmlFile(tmx, "out/sample.tmx"), "") << t.name;

        const pugi::xml_node tileset = tsx.child("tileset");
        EXPECT_STREQ(tileset.attribute("name").value(), "isle");
        EXPECT_EQ(tileset.attribute("tilecount").as_int(), n * n * n * n) << t.name;
        EXPECT_EQ(tileset.attribute("columns").as_int(), n * n) << t.name;
        const pugi::xml_node image = tileset.child("image");
        EXPECT_STREQ(image.attribute("source").value(), format == ImageFormat::png ? "atlas.png" : "atlas.bmp");
        EXPECT_EQ(image.attribute("width").as_int(), n * n * W) << t.name;
        EXPECT_EQ(image.attribute("height").as_int(), n * n * H) << t.name;

        const pugi::xml_node wangset = tileset.child("wangsets").child("wangset");
        EXPECT_STREQ(wangset.attribute("type").value(), "corner");
        std::vector<std::string> names, colours;
        std::map<int, CellCorners> byId;
        for (const pugi::xml_node& tile : wangset.children("wangtile")) {
            const int id = tile.attribute("tileid").as_int();
            const std::vector<int> w = numbers(tile.attribute("wangid").value());
            ASSERT_EQ(w.size(), 8u) << t.name << ", tile " << id;
            EXPECT_EQ(w[0] | w[2] | w[4] | w[6], 0) << t.name << ", tile " << id;
            // Slots 1, 3, 5, 7: top-right, bottom-right, bottom-left, top-left; colour c is terrain c - 1.
            const CellCorners c{w[7] - 1, w[1] - 1, w[3] - 1, w[5] - 1};
            // With three terrains, a wangid of 0,1,0,3,0,2,0,2 means top-left 1, top-right 0,
            // bottom-right 2 and bottom-left 1. That gives ((1 * 3 + 0) * 3 + 2) * 3 + 1 = 34,
            // which must be the tile's id.
            EXPECT_EQ(((c.topLeft * n + c.topRight) * n + c.bottomRight) * n + c.bottomLeft, id) << t.name << ", tile " << id;
            // The same relation taken the other way, from the id to the corners, so that the atlas
            // layout and the tileset cannot drift apart.
            const CellCorners expected = cornersOfAtlasCell(n, id);
            EXPECT_TRUE(c.topLeft == expected.topLeft && c.topRight == expected.topRight &&
                        c.bottomRight == expected.bottomRight && c.bottomLeft == expected.bottomLeft)
                << t.name << ", tile " << id;
            // emplace refuses an id that is already there, which makes a tile listed twice a
            // failure and not a silent overwrite.
            EXPECT_TRUE(byId.emplace(id, c).second) << t.name << ": tile " << id << " twice";
        }
        EXPECT_EQ(static_cast<int>(byId.size()), n * n * n * n) << t.name;
        int k = 0;
        // A wangid refers to a colour by its place in this list, counted from 1, so the order of
        // the elements matters and k follows it as the terrain's number.
        for (const pugi::xml_node& colour : wangset.children("wangcolor")) {
            names.push_back(colour.attribute("name").value());
            colours.push_back(colour.attribute("color").value());
            // Each terrain's own tile is the cell of it alone.
            const CellCorners& solid = byId.at(colour.attribute("tile").as_int());
            // The cell of terrain k alone has the id k * (N^3 + N^2 + N + 1). With three terrains
            // these are 0, 40 and 80.
            EXPECT_TRUE(solid.topLeft == k && solid.topRight == k && solid.bottomRight == k && solid.bottomLeft == k) << t.name << ", " << k;
            ++k;
        }
        EXPECT_EQ(names, t.terrains) << t.name;
        // Fatal, because the first two colours are read by index next.
        ASSERT_EQ(static_cast<int>(colours.size()), n);
        EXPECT_EQ(colours[0], "#ff0000");
        EXPECT_EQ(colours[1], "#00ff00");
        EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), colours.size()) << t.name << ": distinct colours";
        // regex_match must match the whole string, so capital hex digits, a missing # or an alpha
        // part all fail.
        for (const std::string& c : colours) EXPECT_TRUE(std::regex_match(c, std::regex("#[0-9a-f]{6}"))) << c;

        const pugi::xml_node map = tmx.child("map");
        EXPECT_STREQ(map.attribute("orientation").value(), t.job.isometric ? "isometric" : "orthogonal");
        EXPECT_EQ(map.attribute("width").as_int(), 16);
        EXPECT_EQ(map.attribute("height").as_int(), 16);
        const std::vector<int> gids = numbers(map.child("layer").child("data").text().get());
        ASSERT_EQ(gids.size(), 256u) << t.name;
        std::vector<CellCorners> cells;
        for (const int gid : gids) {
            // Each gid is looked up in the table built from the tsx, so the map is checked against
            // the tileset written with it. A gid of 0, Tiled's empty place, would ask for id -1
            // and stop the test here, before at() could throw.
            ASSERT_EQ(byId.count(gid - 1), 1u) << t.name << ": gid " << gid;
            cells.push_back(byId.at(gid - 1));
        }
        // Both helpers answer with a description of what is wrong, empty when nothing is, and they
        // work on corners alone, whichever ids the map uses.
        EXPECT_EQ(corner_checks::disagreement(cells, 16, 16), "") << t.name;
        EXPECT_EQ(corner_checks::lacks(cells, n), "") << t.name;
    }
}

}  // namespace
