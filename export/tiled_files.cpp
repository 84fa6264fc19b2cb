#include "export/tiled_files.h"

#include <algorithm>
#include <new>

#include "platform/folders.h"
#include "synth/corner_map.h"

namespace {

constexpr const char* kFormatVersion = "version=\"1.5\" tiledversion=\"1.5.0\"";

char wangColour(char quarter)
{
    return quarter == 'A' ? '1' : '2';
}

// The last part of a path without its extension: "grass" for "tiles/grass.png".
std::string baseName(const std::string& path)
{
    std::string name = path;
    while (!name.empty() && IsPathSeparator(name.back())) name.pop_back();
    const auto last = std::find_if(name.rbegin(), name.rend(), IsPathSeparator);
    name.erase(0, static_cast<std::size_t>(name.rend() - last));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string xmlEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string orDefault(const std::string& name, const char* fallback)
{
    return name.empty() ? fallback : name;
}

}  // namespace

TiledNames tiledNames(const JobSpec& job)
{
    const auto terrain = [](const std::string& name, const std::string& tilePath) { return name.empty() ? baseName(tilePath) : name; };
    return {orDefault(baseName(job.outputName), "terrain"), orDefault(terrain(job.terrainAName, job.tileAPath), "tile A"),
            orDefault(terrain(job.terrainBName, job.tileBPath), "tile B")};
}

std::string cellWangId(int cell)
{
    const CellQuarters& q = kCellQuarters[static_cast<std::size_t>(cell)];
    return std::string{'0', ',', wangColour(q.ne), ',', '0', ',', wangColour(q.se), ',',
                       '0', ',', wangColour(q.sw), ',', '0', ',', wangColour(q.nw)};
}

std::string tilesetTsx(int W, int H, bool isometric, const TiledNames& names, ImageFormat atlasFormat)
{
    const std::string w = std::to_string(W), h = std::to_string(H);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += std::string("<tileset ") + kFormatVersion + " name=\"" + xmlEscaped(names.tileset) + "\" tilewidth=\"" + w + "\" tileheight=\"" + h +
           "\" tilecount=\"" + std::to_string(kAtlasCells) + "\" columns=\"" + std::to_string(kAtlasColumns) + "\">\n";
    if (isometric) xml += " <grid orientation=\"isometric\" width=\"" + w + "\" height=\"" + h + "\"/>\n";
    // A BMP atlas says "nothing here" with black; a PNG one with its alpha.
    const bool png = atlasFormat == ImageFormat::png;
    xml += std::string(" <image source=\"atlas") + imageExtension(atlasFormat) + (png ? "\"" : "\" trans=\"000000\"") +
           " width=\"" + std::to_string(kAtlasColumns * W) +
           "\" height=\"" + std::to_string(kAtlasCells / kAtlasColumns * H) + "\"/>\n";
    xml += " <wangsets>\n";
    xml += "  <wangset name=\"" + xmlEscaped(names.tileset) + "\" type=\"corner\" tile=\"-1\">\n";
    xml += "   <wangcolor name=\"" + xmlEscaped(names.terrainA) + "\" color=\"#ff0000\" tile=\"" +
           std::to_string(kTileACell) + "\" probability=\"1\"/>\n";
    xml += "   <wangcolor name=\"" + xmlEscaped(names.terrainB) + "\" color=\"#00ff00\" tile=\"" +
           std::to_string(kTileBCell) + "\" probability=\"1\"/>\n";
    for (int cell = 0; cell < kAtlasCells; ++cell)
        xml += "   <wangtile tileid=\"" + std::to_string(cell) + "\" wangid=\"" + cellWangId(cell) + "\"/>\n";
    xml += "  </wangset>\n";
    xml += " </wangsets>\n";
    xml += "</tileset>\n";
    return xml;
}

std::string mapTmx(int W, int H, bool isometric, int terrains, const CornerMap& map, const std::string& layerName)
{
    const std::string columns = std::to_string(map.columns), rows = std::to_string(map.rows);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += std::string("<map ") + kFormatVersion + " orientation=\"" + (isometric ? "isometric" : "orthogonal") +
           "\" renderorder=\"right-down\" width=\"" + columns + "\" height=\"" + rows + "\" tilewidth=\"" +
           std::to_string(W) + "\" tileheight=\"" + std::to_string(H) +
           "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    xml += " <tileset firstgid=\"1\" source=\"tileset.tsx\"/>\n";
    xml += " <layer id=\"1\" name=\"" + xmlEscaped(layerName) + "\" width=\"" + columns + "\" height=\"" + rows + "\">\n";
    xml += "  <data encoding=\"csv\">\n";
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            // The tileset's first global id is 1; 0 leaves a cell without a tile in the set empty.
            xml += std::to_string(atlasCellOfCorners(terrains, cellCorners(map, c, r)) + 1);
            if (r + 1 < map.rows || c + 1 < map.columns) xml += c + 1 == map.columns ? ",\n" : ",";
        }
    }
    xml += "\n</data>\n";
    xml += " </layer>\n";
    xml += "</map>\n";
    return xml;
}

std::string sampleMapTmx(int W, int H, bool isometric)
{
    return mapTmx(W, H, isometric, 2, sampleCornerMap(2), "sample map");
}

Result<std::vector<ExportFile>> tiledFiles(const JobSpec& job, int W, int H, ImageFormat atlasFormat)
{
    const bool isometric = job.isometric != 0;
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    try {
        return std::vector<ExportFile>{
            fileWithBytes("tileset.tsx", bytes(tilesetTsx(W, H, isometric, tiledNames(job), atlasFormat))),
            fileWithBytes("sample.tmx", bytes(sampleMapTmx(W, H, isometric)))};
    } catch (const std::bad_alloc&) {
        return Failure{kTiledMemoryMessage};
    }
}
