// The Godot files of a job, read back with a small reader of Godot's text format and held
// against the Tiled files of the same job: every tile's corners against tileset.tsx, the scene's
// cells against sample.tmx, and the order of properties the loader needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "synth/terrain_variants.h"
#include "export/godot_files.h"
#include "export/godot_text.h"
#include "export/job_files.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "synth/colour_keys.h"
#include "synth/corner_map.h"
#include "synth/job.h"
#include "tests/export/corner_map_checks.h"
#include "tests/export/godot_reader.h"
#include "tests/synth/tile_jobs.h"
#include "tests/export/xml_checks.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using namespace godot_reader;

using Mode = synth_pictures::JobMode;
// Both shapes, and a third mode whose rowShift is 1; every check below runs for each mode, and
// m.name says in a failure which one it was.
constexpr Mode kModes[] = {{"square 16 x 16", 16, 16, false, 0},
                           {"isometric 32 x 16", 32, 16, true, 0},
                           {"isometric 18 x 8, rowShift 1", 18, 8, true, 1}};

// Loads and builds the job and exports its Tiled files (PNG atlas) and Godot files into out/.
void exportWithGodotFiles(const Mode& m)
{
    // Red where x + 3 y is a multiple of 4, green elsewhere: (1, 1) gives 4 and is red, (2, 1)
    // gives 5 and is green. So both keys occur in every row of the mask.
    const Picture mask = makePicture(m.W, m.H, [](int x, int y) { return (x + 3 * y) % 4 ? greenKey : redKey; });
    // The third mask is for the isometric shape alone; a square job gets an empty picture in its
    // place.
    const LoadedJob loaded = fixtures::loadTileJob({.tileA = synth_pictures::tileA(m.W, m.H),
                                                    .tileB = synth_pictures::tileB(m.W, m.H),
                                                    .masks = {mask, mask, m.isometric ? mask : Picture{}},
                                                    .isometric = m.isometric,
                                                    .rowShift = m.rowShift});
    // No image format is given, so the default one names the atlas; the test below expects
    // atlas.png in both tile sets.
    const Result<std::vector<ExportFile>> files = jobExportFiles(&loaded, {.tiled = true, .godot = true});
    // ASSERT needs a function that returns void, and it leaves this helper only: the calling test
    // goes on and stops at its own check that tileset.tsx loads.
    ASSERT_TRUE(files);
    ASSERT_TRUE(exportFiles("out", *files));
}

// Tiled's corner slots and Godot's bit names for them, per shape.
struct Corner {
    // Tiled's wangid lists eight places clockwise from the top edge, so the corners are at the odd
    // indices and the edges at the even ones.
    int wangIndex;
    const char* square;
    const char* isometric;
};
// An isometric tile's corners are the square's turned an eighth clockwise: top right becomes
// right, top left becomes top. Keep the order of the rows, since the test of many terrains picks
// its corners by index from this table.
constexpr Corner kCorners[] = {{1, "top_right_corner", "right_corner"},
                               {3, "bottom_right_corner", "bottom_corner"},
                               {5, "bottom_left_corner", "left_corner"},
                               {7, "top_left_corner", "top_corner"}};

// The wangid of every tile of tileset.tsx, by tile id.
std::map<int, std::vector<int>> tiledCorners(const pugi::xml_document& tsx)
{
    // A tile id listed twice would keep its last wangid alone, so the tests check the map's size
    // to see that no tile is short.
    std::map<int, std::vector<int>> corners;
    for (const pugi::xml_node& tile : tsx.child("tileset").child("wangsets").child("wangset").children("wangtile"))
        corners[tile.attribute("tileid").as_int()] = numbers(tile.attribute("wangid").value());
    return corners;
}

// Reads tileset.tsx first and takes its wang ids as the expected corners, then looks up each tile
// in tileset.tres twice, once for each terrain as its centre. A tile that is wrong in both files
// alike is not seen here.
TEST(GodotFiles, EveryTileHasItsTiledCornersAndBothCentres)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        exportWithGodotFiles(m);
        pugi::xml_document tsx;
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "out/tileset.tsx"), "") << m.name;
        EXPECT_STREQ(tsx.child("tileset").child("image").attribute("source").value(), "atlas.png");
        const std::map<int, std::vector<int>> wangIds = tiledCorners(tsx);
        // Two terrains on four corners make 2^4 = 16 cells.
        ASSERT_EQ(wangIds.size(), 16u) << m.name;

        const GodotText tres = readGodotText(fixtures::readFile("out/tileset.tres"));
        expectLoadableText(tres, "gd_resource", m.name);
        // Fatal, because the references below index the four sections by their place: header,
        // texture, atlas source, and the TileSet itself.
        ASSERT_EQ(tres.sections.size(), 4u) << m.name;
        const Section &header = tres.sections[0], &texture = tres.sections[1], &source = tres.sections[2],
                      &resource = tres.sections[3];
        EXPECT_EQ(header.attributes.at("type"), "TileSet");
        EXPECT_EQ(texture.tag, "ext_resource");
        EXPECT_EQ(texture.attributes.at("type"), "Texture2D");
        EXPECT_EQ(texture.attributes.at("path"), "atlas.png");
        EXPECT_EQ(source.tag, "sub_resource");
        EXPECT_EQ(source.attributes.at("type"), "TileSetAtlasSource");
        EXPECT_EQ(resource.tag, "resource");
        EXPECT_TRUE(resource.attributes.empty());

        // The texture and the region size before any tile, or the loader drops the tiles.
        const std::string size = "Vector2i(" + std::to_string(m.W) + ", " + std::to_string(m.H) + ")";
        // The two lines after this index the list, so a source with fewer properties must stop the
        // test here.
        ASSERT_GE(source.properties.size(), 2u);
        EXPECT_EQ(source.properties[0], std::make_pair(std::string("texture"), "ExtResource(\"" + texture.attributes.at("id") + "\")"));
        EXPECT_EQ(source.properties[1], std::make_pair(std::string("texture_region_size"), size));

        const auto tiles = tilesOf(source);
        // 16 cells, each with 2 alternatives, one for each centre.
        EXPECT_EQ(tiles.size(), 32u) << m.name;
        // Two properties of the source itself, then seven for each of the 32 tiles: its own line,
        // terrain_set, terrain and four corner bits. That is 226, and any extra property breaks
        // the sum.
        EXPECT_EQ(source.properties.size(), 2 + 32 * 7u) << m.name << ": nothing but the tiles";
        for (const auto& [id, wangId] : wangIds) {
            for (int alternative = 0; alternative < 2; ++alternative) {
                const std::string where = std::string(m.name) + ", tile " + std::to_string(id) + "/" + std::to_string(alternative);
                // The atlas of two terrains is 4 cells wide, so Tiled's id 6 is column 2, row 1 in
                // Godot's coordinates.
                const auto found = tiles.find({id % 4, id / 4, alternative});
                ASSERT_NE(found, tiles.end()) << where;
                const GodotTile& tile = found->second;
                EXPECT_EQ(tile.alternativeLine, std::to_string(alternative)) << where;
                // Fatal, since order[1] is read next. The seven keys are kept in the order they
                // were written, which a map of properties would lose.
                ASSERT_EQ(tile.order.size(), 7u) << where;
                EXPECT_EQ(tile.order[1], "terrain_set") << where << ": terrain_set before terrain and the bits";
                EXPECT_EQ(tile.properties.at("terrain_set"), "0") << where;
                EXPECT_EQ(tile.properties.at("terrain"), std::to_string(alternative)) << where << ": the centre";
                // Tiled's colour c is Godot's terrain c - 1.
                for (const Corner& c : kCorners) {
                    // The two shapes name their bits differently, so a tile set written with the
                    // other shape's names fails the count below.
                    const std::string bit = std::string("terrains_peering_bit/") + (m.isometric ? c.isometric : c.square);
                    ASSERT_EQ(tile.properties.count(bit), 1u) << where << ": " << bit;
                    // Tiled counts colours from 1 because 0 means no colour: a 2 in the wangid
                    // must be terrain 1 here. A corner left at 0 would be expected as -1 and so
                    // would show up.
                    EXPECT_EQ(tile.properties.at(bit), std::to_string(wangId[static_cast<std::size_t>(c.wangIndex)] - 1))
                        << where << ": " << bit;
                }
            }
        }

        EXPECT_EQ(valueOf(resource, "tile_shape"), m.isometric ? "1" : "0") << m.name;
        // A square set leaves tile_layout out, and valueOf then gives the text "(missing
        // tile_layout)" instead of a value, which is what is compared.
        EXPECT_EQ(valueOf(resource, "tile_layout"), m.isometric ? "5" : "(missing tile_layout)") << m.name;
        EXPECT_EQ(valueOf(resource, "tile_size"), size) << m.name;
        EXPECT_EQ(valueOf(resource, "terrain_set_0/mode"), "1") << m.name << ": Match Corners";
        const pugi::xml_node wangset = tsx.child("tileset").child("wangsets").child("wangset");
        // Row n is terrain n as each format spells its colour, so the two files are held to the
        // same red and green and not only to each other.
        const struct {
            const char* godotColour;
            const char* tiledColour;
        } terrains[] = {{"Color(1, 0, 0, 1)", "#ff0000"}, {"Color(0, 1, 0, 1)", "#00ff00"}};
        int n = 0;
        for (const pugi::xml_node& colour : wangset.children("wangcolor")) {
            const std::string prefix = "terrain_set_0/terrain_" + std::to_string(n) + "/";
            // Godot's name still has its quotes and escapes and must be unquoted first; pugixml
            // has already decoded the one from the tsx.
            EXPECT_EQ(unquoted(valueOf(resource, prefix + "name")), colour.attribute("name").value()) << m.name;
            EXPECT_STREQ(colour.attribute("color").value(), terrains[n].tiledColour);
            EXPECT_EQ(valueOf(resource, prefix + "color"), terrains[n].godotColour) << m.name;
            ++n;
        }
        EXPECT_EQ(n, 2);
        // The terrain set before the source, or the loader drops the tiles' terrains.
        std::vector<std::string> keys, expected = {"tile_shape", "tile_layout", "tile_size", "terrain_set_0/mode",
                                                   "terrain_set_0/terrain_0/name", "terrain_set_0/terrain_0/color",
                                                   "terrain_set_0/terrain_1/name", "terrain_set_0/terrain_1/color",
                                                   "sources/0"};
        // Index 1 is tile_layout, the one property a square set does not have.
        if (!m.isometric) expected.erase(expected.begin() + 1);
        // The whole list of keys is compared, so a property out of order, missing or added fails
        // alike.
        for (const auto& property : resource.properties) keys.push_back(property.first);
        EXPECT_EQ(keys, expected) << m.name;
        EXPECT_EQ(valueOf(resource, "sources/0"), "SubResource(\"" + source.attributes.at("id") + "\")");
    }
}

// Decodes the scene's map data cell by cell and looks up the same place in sample.tmx: the tile
// must be the same, and the alternative must follow from that tile's corners in tileset.tsx.
TEST(GodotFiles, SceneCellsAreTheCellsOfTheTiledMap)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        exportWithGodotFiles(m);
        pugi::xml_document tsx, tmx;
        // Each load gives "" or an error, so the joined text is empty only when both files were
        // read, and otherwise shows what went wrong.
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "out/tileset.tsx") + xml_checks::loadXmlFile(tmx, "out/sample.tmx"), "") << m.name;
        const std::map<int, std::vector<int>> wangIds = tiledCorners(tsx);
        const std::vector<int> gids = numbers(tmx.child("map").child("layer").child("data").text().get());
        // The sample map is 16 x 16 cells, and the lookup by y * 16 + x below relies on it.
        ASSERT_EQ(gids.size(), 256u);
        const auto tiles = tilesOf(readGodotText(fixtures::readFile("out/tileset.tres")).sections.at(2));

        const GodotText tscn = readGodotText(fixtures::readFile("out/sample.tscn"));
        expectLoadableText(tscn, "gd_scene", m.name);
        ASSERT_EQ(tscn.sections.size(), 4u) << m.name;
        const Section &tileSet = tscn.sections[1], &root = tscn.sections[2], &layer = tscn.sections[3];
        EXPECT_TRUE(tscn.sections[0].attributes.size() == 1) << "format only";
        EXPECT_EQ(tileSet.tag, "ext_resource");
        EXPECT_EQ(tileSet.attributes.at("type"), "TileSet");
        EXPECT_EQ(tileSet.attributes.at("path"), "tileset.tres");
        EXPECT_EQ(root.tag, "node");
        EXPECT_EQ(root.attributes.count("parent"), 0u);
        EXPECT_EQ(root.attributes.at("type"), "Node2D");
        EXPECT_EQ(layer.tag, "node");
        EXPECT_EQ(layer.attributes.at("type"), "TileMapLayer");
        EXPECT_EQ(layer.attributes.at("parent"), ".");
        EXPECT_EQ(valueOf(layer, "tile_set"), "ExtResource(\"" + tileSet.attributes.at("id") + "\")");

        const std::string data = valueOf(layer, "tile_map_data");
        ASSERT_TRUE(data.starts_with("PackedByteArray(") && data.ends_with(")")) << data.substr(0, 40);
        // "PackedByteArray(" is 16 characters and the closing bracket one more: of
        // "PackedByteArray(0, 0)", 21 long, the 4 characters "0, 0" remain.
        const std::vector<int> bytes = numbers(data.substr(16, data.size() - 17));
        // Two bytes of format, then 12 for each cell: six 16-bit numbers, which are x, y, source,
        // atlas column, atlas row and alternative. For 256 cells that makes 3074 bytes.
        ASSERT_EQ(bytes.size(), 2 + 12 * 256u) << m.name;
        // u16 joins two entries by their bits, so a value outside a byte would spill into its
        // neighbour; the range is checked before the first use.
        for (const int b : bytes) ASSERT_TRUE(b >= 0 && b <= 255) << b;
        // Low byte first: the bytes 3, 1 are 3 + 256 = 259.
        const auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
        EXPECT_EQ(u16(0), 0) << "the map data's format";
        std::set<std::pair<int, int>> placed;
        for (std::size_t c = 0; c < 256; ++c) {
            const std::size_t at = 2 + 12 * c;
            // Cell coordinates are signed: the bytes 255, 255 are -1, not 65535, and the range
            // check then reports them as such.
            const int x = static_cast<std::int16_t>(u16(at)), y = static_cast<std::int16_t>(u16(at + 2));
            ASSERT_TRUE(x >= 0 && x < 16 && y >= 0 && y < 16) << x << ", " << y;
            // No place may come twice, and 256 cells in 256 places without a repeat fill the whole
            // map.
            EXPECT_TRUE(placed.insert({x, y}).second) << x << ", " << y;
            // The map data may list its cells in any order, so the gid is found by place: cell 3,
            // 2 is gids[35]. The gid of a tile is its id plus 1, as gid 0 is Tiled's empty cell.
            const int id = gids[static_cast<std::size_t>(y * 16 + x)] - 1;
            const std::string where = std::string(m.name) + ", cell " + std::to_string(x) + ", " + std::to_string(y);
            EXPECT_EQ(u16(at + 4), 0) << where << ": the source";
            EXPECT_EQ(u16(at + 6), id % 4) << where;
            EXPECT_EQ(u16(at + 8), id / 4) << where;
            // Centre tile B where at least three corners are tile B.
            const std::vector<int>& w = wangIds.at(id);
            // Colour 2 is tile B. With two corners of each terrain the count is 2, and the centre
            // is tile A, alternative 0.
            const int cornersB = (w[1] == 2) + (w[3] == 2) + (w[5] == 2) + (w[7] == 2);
            const int alternative = u16(at + 10);
            EXPECT_EQ(alternative, cornersB >= 3 ? 1 : 0) << where;
            // The alternative must exist in tileset.tres too, or the scene would name a tile that
            // the set does not declare.
            EXPECT_EQ(tiles.count({u16(at + 6), u16(at + 8), alternative}), 1u) << where << ": a tile of the tileset";
        }
    }
}

// Only the writer and the reader are tested here: the text comes straight from godotTileSet,
// without a job or a file on disk.
TEST(GodotFiles, NamesAreQuotedStringsThatReadBack)
{
    // Text that could end a string early or break its line: quotes, a backslash as the last
    // character, which unescaped would swallow the closing quote, line breaks and a control
    // character.
    const TiledNames cases[] = {
        {"set", "grass", "sand"},
        {"set", "say \"hi\"", "back\\slash\\"},
        {"set", "two\nlines\r\tand\x01", "\"\\\""},
        {"set", "", "é ü"},
    };
    for (const TiledNames& names : cases) {
        // The set has as many terrains as terrainNames gives for these names, so the names and the
        // corners always agree in number.
        const GodotText read = readGodotText(godotTileSet(cornerSet(static_cast<int>(terrainNames(names).size()), 7, 5), false, names));
        expectLoadableText(read, "gd_resource", names.terrainA);
        ASSERT_EQ(read.sections.size(), 4u);
        EXPECT_EQ(unquoted(valueOf(read.sections[3], "terrain_set_0/terrain_0/name")), names.terrainA);
        EXPECT_EQ(unquoted(valueOf(read.sections[3], "terrain_set_0/terrain_1/name")), names.terrainB);
    }
}

// Every byte alone between two letters, and text beyond ASCII with what the format escapes: the
// string reads back as it was, on one line, but for what Godot's strings cannot hold (a byte that
// is not UTF-8, a zero character), which reads as U+FFFD.
TEST(GodotText, EveryByteAndNamesBeyondAsciiReadBack)
{
    // U+FFFD as its three bytes of UTF-8.
    const std::string replaced = "\xEF\xBF\xBD";
    // Each text with what it must read back as. A backslash followed by u00E9 must stay those six
    // characters and not turn into one letter. A sequence cut short gives one replacement, while
    // the three bytes of a surrogate, which UTF-8 does not allow, give one each.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"a & b < c > d \" e ' f \\ g", "a & b < c > d \" e ' f \\ g"},
        {"Wiese gr\xC3\xBC" "n \xC2\xA7 \xF0\x9F\x8C\xBF \xEF\xBF\xBF", "Wiese gr\xC3\xBC" "n \xC2\xA7 \xF0\x9F\x8C\xBF \xEF\xBF\xBF"},
        {"\\u00E9 \\\" \\", "\\u00E9 \\\" \\"},
        {"\"", "\""},
        {"", ""},
        {"gr\xC3", "gr" + replaced},
        {"\xED\xA0\x80", replaced + replaced + replaced},
    };
    // The counter is an int, because a byte could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        // The byte is added as a char and not through a C string, which would stop at the zero
        // byte.
        const std::string one = std::string("a") + static_cast<char>(b) + "z";
        // From 0x80 up a byte alone is not UTF-8, whether it starts a sequence or continues one:
        // 0xE9 before z becomes one replacement and the z stays. The other bytes, control
        // characters among them, must come back unchanged.
        cases.emplace_back(one, b == 0 || b >= 0x80 ? "a" + replaced + "z" : one);
    }
    for (const auto& [text, expected] : cases) {
        const std::string written = godotString(text);
        std::size_t at = 0;
        // readQuoted moves at past the string it reads, so the next check proves that nothing was
        // written after the closing quote.
        EXPECT_EQ(readQuoted(written, at), expected) << testing::PrintToString(text) << " as " << written;
        EXPECT_EQ(at, written.size()) << written;
        EXPECT_EQ(written.find_first_of("\r\n"), std::string::npos) << written;
    }
}

// The names of a job in every file they go into, read back as Godot and a strict XML reader read
// them: the job's own names exactly, with whatever a name can hold; a name taken from a file
// name as the rule of names makes it.
TEST(GodotFiles, NamesReadBackFromEveryFile)
{
    // Both names mix the characters that XML and Godot each escape. The top one also holds text
    // that looks escaped already, such as &amp;, which must come back as these five characters and
    // not as one.
    const std::string bottom = "Wiese & <Sand> \"'\\ gr\xC3\xBCn \xF0\x9F\x8C\xBF", top = "rock's \\u00E9 ]]> &amp;";
    // The first and the last terrain have names of their own; the second has none, so its name
    // must come from art/s\xFFnd\x01.png.
    const JobSpec job{.tileAPath = "art/grass.png", .tileBPath = "art/s\xFFnd\x01.png", .maskPath = {},
                      .outputName = "out/isle <&> \"'", .terrainAName = bottom, .upperTerrains = {{.tilePath = "c.png", .name = top}}};
    // From bottom to top. The middle one is its file's name without folder and ending, and both
    // the byte that is not UTF-8 and the control character have become U+FFFD.
    const std::vector<std::string> names = {bottom, "s\xEF\xBF\xBDnd\xEF\xBF\xBD", top};
    for (const bool isometric : {false, true}) {
        fixtures::TempDir dir;
        JobSpec shaped = job;
        shaped.isometric = isometric ? 1 : 0;
        // The isometric tile is 10 x 5, half as high as the square one.
        const Result<std::vector<ExportFile>> godot = godotFiles(shaped, jobSet(shaped, 10, isometric ? 5 : 10));
        const Result<std::vector<ExportFile>> tiled = tiledFiles(shaped, jobSet(shaped, 10, isometric ? 5 : 10), ImageFormat::png);
        ASSERT_TRUE(godot && tiled);
        // Separate folders, so that each exporter's files are read back on their own.
        ASSERT_TRUE(exportFiles("godot", *godot) && exportFiles("tiled", *tiled));

        const GodotText tres = readGodotText(fixtures::readFile("godot/tileset.tres"));
        expectLoadableText(tres, "gd_resource", "tileset.tres");
        ASSERT_EQ(tres.sections.size(), 4u);
        for (std::size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(unquoted(valueOf(tres.sections[3], "terrain_set_0/terrain_" + std::to_string(k) + "/name")), names[k]) << k;
        expectLoadableText(readGodotText(fixtures::readFile("godot/sample.tscn")), "gd_scene", "sample.tscn");

        pugi::xml_document tsx, tmx;
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "tiled/tileset.tsx"), "");
        ASSERT_EQ(xml_checks::loadXmlFile(tmx, "tiled/sample.tmx"), "");
        const pugi::xml_node wangset = tsx.child("tileset").child("wangsets").child("wangset");
        // The set is named after outputName without its folder out/; the same name is on the
        // tileset and on its wangset.
        EXPECT_STREQ(tsx.child("tileset").attribute("name").value(), "isle <&> \"'");
        EXPECT_STREQ(wangset.attribute("name").value(), "isle <&> \"'");
        std::vector<std::string> colours;
        for (const pugi::xml_node& colour : wangset.children("wangcolor")) colours.push_back(colour.attribute("name").value());
        // Comparing whole lists checks the number and the order of the colours as well as their
        // names.
        EXPECT_EQ(colours, names);
        EXPECT_STREQ(tmx.child("map").child("layer").attribute("name").value(), "sample map");
    }
}

// A colour of Godot's text, "Color(r, g, b, 1)", as Tiled's "#rrggbb" (each channel rounded).
std::string tiledColourOf(const std::string& godot)
{
    // Matches only three plain decimal channels and an alpha of exactly 1; regex_match must take
    // in the whole text, so anything before or after it fails.
    std::smatch m;
    const std::regex colour(R"(Color\(([0-9.]+), ([0-9.]+), ([0-9.]+), 1\))");
    // The text returned for a mismatch can never equal a "#rrggbb", so the caller's comparison
    // fails and shows what was read.
    if (!std::regex_match(godot, m, colour)) return "(not a colour: " + godot + ")";
    std::string hex = "#";
    for (int c = 1; c <= 3; ++c) {
        // A channel of 0.5 is 127.5, which lround takes to 128, written as "80" by the two digits
        // below.
        const long channel = std::lround(std::stod(m[c]) * 255);
        const char digits[] = "0123456789abcdef";
        hex += digits[channel / 16 % 16];
        hex += digits[channel % 16];
    }
    return hex;
}

// A tres and a tscn of three and four terrains: every cell once per terrain as its centre, with
// the corners its index says; the terrains named and coloured as in the tsx; the scene's map
// joining cell to cell and showing what a many-terrain sample map must.
TEST(GodotFiles, ManyTerrainsEveryCellWithEveryCentreAndTheSampleMap)
{
    const struct {
        const char* name;
        int terrains;
        bool isometric;
    } cases[] = {{"square, 3 terrains", 3, false}, {"isometric, 4 terrains", 4, true}};
    for (const auto& t : cases) {
        fixtures::TempDir dir;
        // The atlas is N^2 cells wide and, with N^4 cells, as many high: 9 x 9 for three terrains,
        // 16 x 16 for four.
        const int n = t.terrains, columns = n * n, cells = n * n * n * n;
        JobSpec job{.tileAPath = "water.png", .tileBPath = "sand.png", .maskPath = {}, .outputName = "isle", .isometric = t.isometric};
        // Terrains 0 and 1 are tileAPath and tileBPath, so the upper ones start at 2.
        for (int k = 2; k < n; ++k) job.upperTerrains.push_back({.tilePath = "terrain" + std::to_string(k) + ".png"});
        const Result<std::vector<ExportFile>> godot = godotFiles(job, jobSet(job, 10, t.isometric ? 5 : 10));
        const Result<std::vector<ExportFile>> tiled = tiledFiles(job, jobSet(job, 10, t.isometric ? 5 : 10), ImageFormat::png);
        ASSERT_TRUE(godot && tiled) << t.name;
        ASSERT_TRUE(exportFiles("out", *godot) && exportFiles("tiled", *tiled)) << t.name;

        const GodotText tres = readGodotText(fixtures::readFile("out/tileset.tres"));
        expectLoadableText(tres, "gd_resource", t.name);
        ASSERT_EQ(tres.sections.size(), 4u) << t.name;
        const Section &source = tres.sections[2], &resource = tres.sections[3];
        const auto tiles = tilesOf(source);
        // Each of the N^4 cells has N centres: 81 * 3 = 243 tiles for three terrains, 256 * 4 =
        // 1024 for four.
        EXPECT_EQ(static_cast<int>(tiles.size()), cells * n) << t.name << ": N^5 tiles";
        for (const auto& [key, tile] : tiles) {
            const auto [x, y, alternative] = key;
            const std::string where = std::string(t.name) + ", tile " + std::to_string(x) + ":" + std::to_string(y) + "/" +
                                      std::to_string(alternative);
            // The one bound serves x and y because the atlas has as many rows as columns. With the
            // count of tiles above and no key twice in the map, no cell or centre can be missing.
            ASSERT_TRUE(x < columns && y < columns && alternative < n) << where;
            // More terrains add alternatives, not properties: a tile still has four corners and so
            // seven lines.
            ASSERT_EQ(tile.order.size(), 7u) << where;
            EXPECT_EQ(tile.order[1], "terrain_set") << where;
            EXPECT_EQ(tile.alternativeLine, std::to_string(alternative)) << where;
            EXPECT_EQ(tile.properties.at("terrain"), std::to_string(alternative)) << where << ": the centre";
            const auto bit = [&](const Corner& c) {
                return std::stoi(tile.properties.at(std::string("terrains_peering_bit/") + (t.isometric ? c.isometric : c.square)));
            };
            // kCorners: top-right, bottom-right, bottom-left, top-left.
            const int tr = bit(kCorners[0]), br = bit(kCorners[1]), bl = bit(kCorners[2]), tl = bit(kCorners[3]);
            // The corners are the digits of the cell's index in base N, the top left the highest.
            // With N = 3 and corners 1, 0, 2, 1 the index is 34, which is row 3, column 7 of 9.
            EXPECT_EQ(((tl * n + tr) * n + br) * n + bl, y * columns + x) << where;
        }

        // Names and colours as in the tsx, in the order of the terrains, before the source.
        pugi::xml_document tsx;
        ASSERT_EQ(xml_checks::loadXmlFile(tsx, "tiled/tileset.tsx"), "");
        std::vector<std::string> tiledTerrains, godotTerrains;
        for (const pugi::xml_node& c : tsx.child("tileset").child("wangsets").child("wangset").children("wangcolor"))
            tiledTerrains.push_back(std::string(c.attribute("name").value()) + " " + c.attribute("color").value());
        // Name and colour are joined into one text per terrain, so a single comparison of the
        // lists covers both and their order.
        for (int k = 0; k < n; ++k) {
            const std::string prefix = "terrain_set_0/terrain_" + std::to_string(k) + "/";
            godotTerrains.push_back(unquoted(valueOf(resource, prefix + "name")).value_or("?") + " " +
                                    tiledColourOf(valueOf(resource, prefix + "color")));
        }
        EXPECT_EQ(godotTerrains, tiledTerrains) << t.name;
        EXPECT_EQ(static_cast<int>(tiledTerrains.size()), n);
        EXPECT_EQ(resource.properties.back().first, "sources/0") << t.name;
        // The numbers start at 0, so terrain N would be one too many, and valueOf must report it
        // missing.
        EXPECT_EQ(valueOf(resource, "terrain_set_0/terrain_" + std::to_string(n) + "/name"), "(missing terrain_set_0/terrain_" + std::to_string(n) + "/name)");

        // The scene: 256 cells, each a tile of the set, centred on the terrain most of its corners
        // hold (the lowest on a tie), the corners joining from cell to cell.
        const GodotText tscn = readGodotText(fixtures::readFile("out/sample.tscn"));
        expectLoadableText(tscn, "gd_scene", t.name);
        const std::string data = valueOf(tscn.sections.at(3), "tile_map_data");
        const std::vector<int> bytes = numbers(data.substr(16, data.size() - 17));
        ASSERT_EQ(bytes.size(), 2 + 12 * 256u) << t.name;
        const auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
        std::vector<CellCorners> map(256);
        for (std::size_t c = 0; c < 256; ++c) {
            const std::size_t at = 2 + 12 * c;
            // Read without a sign here: a negative coordinate becomes a number of 32768 or more
            // and fails the range check just the same.
            const int x = u16(at), y = u16(at + 2), alternative = u16(at + 10);
            ASSERT_TRUE(x < 16 && y < 16) << t.name;
            const std::string where = std::string(t.name) + ", cell " + std::to_string(x) + ", " + std::to_string(y);
            EXPECT_EQ(u16(at + 4), 0) << where;
            // Row times columns plus column, the index cornersOfAtlasCell takes: it gives the
            // corners without a look at the tile set's text.
            const int cell = u16(at + 8) * columns + u16(at + 6);
            ASSERT_EQ(tiles.count({u16(at + 6), u16(at + 8), alternative}), 1u) << where << ": a tile of the tileset";
            const CellCorners k = cornersOfAtlasCell(n, cell);
            // Stored by place and not in the order of the data, since the check of neighbours at
            // the end needs the map row by row.
            map[static_cast<std::size_t>(y * 16 + x)] = k;
            std::map<int, int> held;
            for (const int corner : {k.topLeft, k.topRight, k.bottomRight, k.bottomLeft}) ++held[corner];
            int most = -1;
            // The map goes from the lowest terrain up, and only a larger count replaces the
            // choice, so a tie stays with the lowest: corners 2, 0, 2, 0 give terrain 0. The test
            // for most < 0 comes first, so held is never asked for -1, which would add an entry
            // during the loop.
            for (const auto& [terrain, count] : held)
                if (most < 0 || count > held[most]) most = terrain;
            EXPECT_EQ(alternative, most) << where;
        }
        // Both checks run on the decoded corners: first that neighbours agree, then that each
        // terrain, each border of k - 1 and k, and a cell of three terrains appear.
        EXPECT_EQ(corner_checks::disagreement(map, 16, 16), "") << t.name;
        EXPECT_EQ(corner_checks::lacks(map, n), "") << t.name;
    }
}

// The files are made as they are written, the TileSet a piece at a time: written, each is the
// text its function gives, also when the TileSet takes several pieces (five terrains: 3125
// tiles, over 700 kB), and so are the Tiled files beside them.
TEST(GodotFiles, WrittenFilesAreTheirTextWhateverItsPieces)
{
    // A small set and a large one: 2 terrains make 32 tiles, 5 make 625 cells with 5 centres each.
    const struct {
        const char* name;
        int terrains;
        bool isometric;
    } cases[] = {{"square, 2 terrains", 2, false}, {"isometric, 5 terrains", 5, true}};
    for (const auto& t : cases) {
        fixtures::TempDir dir;
        JobSpec job{.tileAPath = "water.png", .tileBPath = "sand.png", .maskPath = {}, .outputName = "isle", .isometric = t.isometric};
        for (int k = 2; k < t.terrains; ++k) job.upperTerrains.push_back({.tilePath = "terrain" + std::to_string(k) + ".png"});
        const int W = 12, H = t.isometric ? 6 : 12;
        const Result<std::vector<ExportFile>> godot = godotFiles(job, jobSet(job, W, H));
        const Result<std::vector<ExportFile>> tiled = tiledFiles(job, jobSet(job, W, H), ImageFormat::bmp);
        ASSERT_TRUE(godot && tiled) << t.name;
        std::vector<ExportFile> files = *godot;
        // All files go out in one call and into one folder, Godot's first.
        files.insert(files.end(), tiled->begin(), tiled->end());
        ASSERT_TRUE(exportFiles("out", files, 3)) << t.name;
        const TiledNames names = tiledNames(job);
        // The expected text is built from the terrain count, size and names alone, apart from the
        // files made for the job.
        const std::string tileSet = godotTileSet(cornerSet(t.terrains, W, H), t.isometric, names);
        // Two pieces hold 524288 bytes, so a text above 600000 needs a third. If the format gets
        // shorter, this fails before the test silently stops covering several pieces. For two
        // terrains it only asks for some text.
        EXPECT_GT(tileSet.size(), t.terrains == 5 ? std::size_t{600'000} : std::size_t{0}) << t.name << ": three pieces of 256 KiB";
        // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of hundreds of
        // kilobytes.
        EXPECT_TRUE(fixtures::readFile("out/tileset.tres") == tileSet) << t.name;
        // Every line whole across the pieces' joins: N^5 tiles of seven properties each.
        const GodotText tres = readGodotText(tileSet);
        expectLoadableText(tres, "gd_resource", t.name);
        ASSERT_EQ(tres.sections.size(), 4u) << t.name;
        const auto tiles = tilesOf(tres.sections[2]);
        // 16 * 2 = 32 tiles for two terrains and 625 * 5 = 3125 for five.
        EXPECT_EQ(static_cast<int>(tiles.size()), atlasCellCount(t.terrains) * t.terrains) << t.name;
        for (const auto& [key, tile] : tiles) EXPECT_EQ(tile.order.size(), 7u) << t.name << ", tile " << std::get<0>(key) << ":" << std::get<1>(key);
        EXPECT_EQ(fixtures::readFile("out/sample.tscn"), sampleScene(cornerSet(t.terrains, W, H))) << t.name;
        // The image format must be the one given to tiledFiles above, here bmp.
        EXPECT_EQ(fixtures::readFile("out/tileset.tsx"), tilesetTsx(cornerSet(t.terrains, W, H), t.isometric, names, ImageFormat::bmp)) << t.name;
        EXPECT_EQ(fixtures::readFile("out/sample.tmx"), sampleMapTmx(cornerSet(t.terrains, W, H), t.isometric)) << t.name;
    }
}

}  // namespace
