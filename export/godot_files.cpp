#include "export/godot_files.h"

#include <array>
#include <functional>
#include <memory>
#include <new>

#include "export/godot_text.h"
#include "synth/corner_map.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"

namespace {

// Godot's names of a tile's corner peering bits, in the order NE, SE, SW, NW. An isometric
// tile's corners are its diamond's points.
constexpr std::array<const char*, 4> kSquareCorners = {"top_right_corner", "bottom_right_corner",
                                                       "bottom_left_corner", "top_left_corner"};
constexpr std::array<const char*, 4> kIsometricCorners = {"right_corner", "bottom_corner", "left_corner", "top_corner"};

std::string vector2i(int x, int y)
{
    return "Vector2i(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// One alternative of an atlas cell in the set of N terrains, onto `text`. The loader drops the
// terrain data unless terrain_set comes before terrain and the bits.
void appendTileLines(std::string& text, const TerrainSet& set, int cell, int alternative, bool isometric)
{
    const CellCorners c = cellKey(set, cell).corners;
    const std::array<int, 4> corners = {c.topRight, c.bottomRight, c.bottomLeft, c.topLeft};
    const std::array<const char*, 4>& names = isometric ? kIsometricCorners : kSquareCorners;
    const int columns = set.columns;
    const std::string key = std::to_string(cell % columns) + ":" + std::to_string(cell / columns) + "/" +
                            std::to_string(alternative);
    const std::string alt = std::to_string(alternative);
    // A tile that moves: its frames in the cells right of it, before its first alternative.
    if (alternative == 0 && isAnimated(set, cell)) {
        const std::string tile = key.substr(0, key.rfind('/'));
        text += tile + "/animation_columns = " + std::to_string(set.frames) + "\n";
        for (int f = 0; f < set.frames; ++f)
            text += tile + "/animation_frame_" + std::to_string(f) + "/duration = " + weightText(set.frameMs[static_cast<std::size_t>(f)] / 1000.0) + "\n";
    }
    text += key + " = " + alt + "\n";
    text += key + "/terrain_set = 0\n";
    text += key + "/terrain = " + alt + "\n";
    for (std::size_t n = 0; n < corners.size(); ++n) {
        text += key;
        text += "/terrains_peering_bit/";
        text += names[n];
        text += " = ";
        text += std::to_string(corners[n]);
        text += '\n';
    }
    if (const double weight = cellWeight(set, cell); weight != 1.0) text += key + "/probability = " + weightText(weight) + "\n";
}

// A channel of 0 to 255 as Godot's colour component: 0, 1 or, for 128, 0.5 (the palette's only
// other value: 0.5 * 255 rounds to 128).
std::string colourComponent(std::uint8_t channel)
{
    return channel == 0 ? "0" : channel == 255 ? "1" : channel == 128 ? "0.5" : std::to_string(channel / 255.0);
}

std::string godotColour(const TerrainColour& c)
{
    return "Color(" + colourComponent(c.red) + ", " + colourComponent(c.green) + ", " + colourComponent(c.blue) + ", 1)";
}

void appendUint16(std::vector<std::uint8_t>& bytes, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

namespace {

// The TileSet's text is handed on in pieces of about this size: the 8 MiB of a set of eight
// terrains is never held whole on its way to the file.
constexpr std::size_t kTileSetPieceBytes = std::size_t{256} << 10;

// godotTileSet's text, a piece at a time, in order; false as soon as `put` gives false.
bool putGodotTileSet(const TerrainSet& set, bool isometric, const TiledNames& names, const std::function<bool(const std::string&)>& put)
{
    const std::vector<std::string> terrains = terrainNames(names);
    const int n = set.terrains, W = set.W, H = set.H;
    const int cells = cellCount(set);
    std::string text;
    text.reserve(kTileSetPieceBytes + 4096);
    text += "[gd_resource type=\"TileSet\" format=3]\n\n";
    // A path without "res://" is the folder of this file: the folder can be copied anywhere.
    text += "[ext_resource type=\"Texture2D\" path=\"atlas.png\" id=\"1_atlas\"]\n\n";
    text += "[sub_resource type=\"TileSetAtlasSource\" id=\"TileSetAtlasSource_atlas\"]\n";
    text += "texture = ExtResource(\"1_atlas\")\n";
    text += "texture_region_size = " + vector2i(W, H) + "\n";
    // Every centre of every cell: painting one cell needs "centre p, all corners q" to exist.
    for (int cell = 0; cell < cells; ++cell) {
        if (!isTile(set, cell)) continue;
        for (int alternative = 0; alternative < n; ++alternative) appendTileLines(text, set, cell, alternative, isometric);
        if (text.size() >= kTileSetPieceBytes) {
            if (!put(text)) return false;
            text.clear();
        }
    }
    text += "\n[resource]\n";
    text += std::string("tile_shape = ") + (isometric ? "1" : "0") + "\n";
    // Diamond down: a cell's coordinates are the ones Tiled's isometric maps use.
    if (isometric) text += "tile_layout = 5\n";
    text += "tile_size = " + vector2i(W, H) + "\n";
    text += "terrain_set_0/mode = 1\n";  // Match Corners
    for (int k = 0; k < n; ++k) {
        const std::string prefix = "terrain_set_0/terrain_" + std::to_string(k) + "/";
        text += prefix + "name = " + godotString(terrains[static_cast<std::size_t>(k)]) + "\n";
        text += prefix + "color = " + godotColour(kTerrainColours[static_cast<std::size_t>(k)]) + "\n";
    }
    // After the terrain set, or the loader drops the tiles' terrains.
    text += "sources/0 = SubResource(\"TileSetAtlasSource_atlas\")\n";
    return put(text);
}

// The bytes of a piece of text to a file's sink.
bool putText(const FilePieceSink& put, const std::string& text)
{
    return put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

std::string godotTileSet(const TerrainSet& set, bool isometric, const TiledNames& names)
{
    std::string text;
    // About 270 bytes a tile: one allocation for the N^5 tiles of the largest sets.
    text.reserve(static_cast<std::size_t>(cellCount(set)) * static_cast<std::size_t>(set.terrains) * 280 + 1024);
    putGodotTileSet(set, isometric, names, [&text](const std::string& piece) {
        text += piece;
        return true;
    });
    return text;
}

int sampleAlternative(int terrains, int cell)
{
    const CellCorners c = cellKey(cornerSet(terrains, 0, 0), cell).corners;
    std::array<int, kMostTerrains> count{};
    for (const int corner : {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft}) ++count[static_cast<std::size_t>(corner)];
    int most = 0;
    for (int k = 1; k < terrains; ++k)
        if (count[static_cast<std::size_t>(k)] > count[static_cast<std::size_t>(most)]) most = k;
    return most;
}

int sampleAlternative(int cell)
{
    return sampleAlternative(2, cell);
}

std::vector<std::uint8_t> sampleMapData(const TerrainSet& set, std::uint32_t variantSeed)
{
    const CornerMap map = sampleCornerMap(set.terrains);
    const int columns = set.columns;
    std::vector<std::uint8_t> bytes;
    appendUint16(bytes, 0);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const int cell = mapCell(set, map, c, r, variantSeed);
            appendUint16(bytes, c);
            appendUint16(bytes, r);
            appendUint16(bytes, 0);
            appendUint16(bytes, cell % columns);
            appendUint16(bytes, cell / columns);
            appendUint16(bytes, sampleAlternative(set.terrains, keyIndex(set, cellKey(set, cell))));
        }
    }
    return bytes;
}

std::string sampleScene(const TerrainSet& set, std::uint32_t variantSeed)
{
    std::string text = "[gd_scene format=3]\n\n";
    text += "[ext_resource type=\"TileSet\" path=\"tileset.tres\" id=\"1_ts\"]\n\n";
    text += "[node name=\"Sample\" type=\"Node2D\"]\n\n";
    text += "[node name=\"TileMapLayer\" type=\"TileMapLayer\" parent=\".\"]\n";
    // Decimal bytes load with format=3 in every 4.x that has TileMapLayer; base64 needs format=4.
    text += "tile_map_data = PackedByteArray(";
    const std::vector<std::uint8_t> data = sampleMapData(set, variantSeed);
    for (std::size_t i = 0; i < data.size(); ++i) text += (i ? ", " : "") + std::to_string(data[i]);
    text += ")\n";
    text += "tile_set = ExtResource(\"1_ts\")\n";
    return text;
}

Result<std::vector<ExportFile>> godotFiles(const JobSpec& job, const TerrainSet& jobSet)
{
    // Made as they are written, each on the thread that writes it: beside the atlas, not before it.
    try {
        const auto names = std::make_shared<const TiledNames>(tiledNames(job));
        const bool isometric = job.isometric != 0;
        const auto set = std::make_shared<const TerrainSet>(jobSet);
        const std::uint32_t seed = job.variants.seed;
        return std::vector<ExportFile>{
            {"tileset.tres", {},
             [names, set, isometric](const FilePieceSink& put) {
                 return putGodotTileSet(*set, isometric, *names, [&put](const std::string& piece) { return putText(put, piece); });
             },
             kGodotMemoryLine},
            {"sample.tscn", {}, [set, seed](const FilePieceSink& put) { return putText(put, sampleScene(*set, seed)); }, kGodotMemoryLine}};
    } catch (const std::bad_alloc&) {
        return Failure{kGodotMemoryMessage};
    }
}
