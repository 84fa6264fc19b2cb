#include "export/godot_files.h"

#include <array>
#include <cstdio>
#include <new>

#include "synth/corner_map.h"

namespace {

// Godot's names of a tile's corner peering bits, in the order NE, SE, SW, NW. An isometric
// tile's corners are its diamond's points.
constexpr std::array<const char*, 4> kSquareCorners = {"top_right_corner", "bottom_right_corner",
                                                       "bottom_left_corner", "top_left_corner"};
constexpr std::array<const char*, 4> kIsometricCorners = {"right_corner", "bottom_corner", "left_corner", "top_corner"};

// Terrain 0 is tile A, terrain 1 tile B (Tiled's colours 1 and 2).
int terrainOf(char quarter)
{
    return quarter == 'A' ? 0 : 1;
}

// A quoted string of Godot's text format; control characters escaped so a name stays one line.
std::string godotString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::string vector2i(int x, int y)
{
    return "Vector2i(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// One alternative of an atlas cell. The loader drops the terrain data unless terrain_set comes
// before terrain and the bits.
std::string tileLines(int cell, int alternative, bool isometric)
{
    const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
    const std::array<char, 4> corners = {q.ne, q.se, q.sw, q.nw};
    const std::array<const char*, 4>& names = isometric ? kIsometricCorners : kSquareCorners;
    const std::string key = std::to_string(cell % kAtlasColumns) + ":" + std::to_string(cell / kAtlasColumns) + "/" +
                            std::to_string(alternative);
    std::string lines = key + " = " + std::to_string(alternative) + "\n";
    lines += key + "/terrain_set = 0\n";
    lines += key + "/terrain = " + std::to_string(alternative) + "\n";
    for (std::size_t n = 0; n < corners.size(); ++n)
        lines += key + "/terrains_peering_bit/" + names[n] + " = " + std::to_string(terrainOf(corners[n])) + "\n";
    return lines;
}

void appendUint16(std::vector<std::uint8_t>& bytes, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::string godotTileSet(int W, int H, bool isometric, const TiledNames& names)
{
    std::string text = "[gd_resource type=\"TileSet\" format=3]\n\n";
    // A path without "res://" is the folder of this file: the folder can be copied anywhere.
    text += "[ext_resource type=\"Texture2D\" path=\"atlas.png\" id=\"1_atlas\"]\n\n";
    text += "[sub_resource type=\"TileSetAtlasSource\" id=\"TileSetAtlasSource_atlas\"]\n";
    text += "texture = ExtResource(\"1_atlas\")\n";
    text += "texture_region_size = " + vector2i(W, H) + "\n";
    // Both centres of every cell: painting one cell needs "centre p, all corners q" to exist.
    for (int cell = 0; cell < kAtlasCells; ++cell)
        for (int alternative = 0; alternative < 2; ++alternative) text += tileLines(cell, alternative, isometric);
    text += "\n[resource]\n";
    text += std::string("tile_shape = ") + (isometric ? "1" : "0") + "\n";
    // Diamond down: a cell's coordinates are the ones Tiled's isometric maps use.
    if (isometric) text += "tile_layout = 5\n";
    text += "tile_size = " + vector2i(W, H) + "\n";
    text += "terrain_set_0/mode = 1\n";  // Match Corners
    text += "terrain_set_0/terrain_0/name = " + godotString(names.terrainA) + "\n";
    text += "terrain_set_0/terrain_0/color = Color(1, 0, 0, 1)\n";
    text += "terrain_set_0/terrain_1/name = " + godotString(names.terrainB) + "\n";
    text += "terrain_set_0/terrain_1/color = Color(0, 1, 0, 1)\n";
    // After the terrain set, or the loader drops the tiles' terrains.
    text += "sources/0 = SubResource(\"TileSetAtlasSource_atlas\")\n";
    return text;
}

int sampleAlternative(int cell)
{
    const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
    const int cornersB = (q.nw == 'B') + (q.ne == 'B') + (q.sw == 'B') + (q.se == 'B');
    return cornersB >= 3 ? 1 : 0;
}

std::vector<std::uint8_t> sampleMapData()
{
    const CornerMap map = sampleCornerMap(2);
    std::vector<std::uint8_t> bytes;
    appendUint16(bytes, 0);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const int cell = atlasCellOfCorners(2, cellCorners(map, c, r));
            appendUint16(bytes, c);
            appendUint16(bytes, r);
            appendUint16(bytes, 0);
            appendUint16(bytes, cell % kAtlasColumns);
            appendUint16(bytes, cell / kAtlasColumns);
            appendUint16(bytes, sampleAlternative(cell));
        }
    }
    return bytes;
}

std::string sampleScene()
{
    std::string text = "[gd_scene format=3]\n\n";
    text += "[ext_resource type=\"TileSet\" path=\"tileset.tres\" id=\"1_ts\"]\n\n";
    text += "[node name=\"Sample\" type=\"Node2D\"]\n\n";
    text += "[node name=\"TileMapLayer\" type=\"TileMapLayer\" parent=\".\"]\n";
    // Decimal bytes load with format=3 in every 4.x that has TileMapLayer; base64 needs format=4.
    text += "tile_map_data = PackedByteArray(";
    const std::vector<std::uint8_t> data = sampleMapData();
    for (std::size_t i = 0; i < data.size(); ++i) text += (i ? ", " : "") + std::to_string(data[i]);
    text += ")\n";
    text += "tile_set = ExtResource(\"1_ts\")\n";
    return text;
}

Result<std::vector<ExportFile>> godotFiles(const JobSpec& job, int W, int H)
{
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    try {
        return std::vector<ExportFile>{
            fileWithBytes("tileset.tres", bytes(godotTileSet(W, H, job.isometric != 0, tiledNames(job)))),
            fileWithBytes("sample.tscn", bytes(sampleScene()))};
    } catch (const std::bad_alloc&) {
        return Failure{kGodotMemoryMessage};
    }
}
