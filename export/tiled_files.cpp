#include "export/tiled_files.h"

#include <algorithm>
#include <new>

#include "platform/bmp_write.h"
#include "platform/folders.h"
#include "platform/sprites.h"
#include "synth/sample_map_cells.h"

// The quarters of tiles 0 to 11 as the tile set defines them, then tile A, tile B and the
// diagonals that complete the sixteen corner patterns.
const std::array<CellQuarters, kAtlasCells> kCellQuarters = {{
    {'B', 'A', 'B', 'A'},
    {'B', 'B', 'A', 'A'},
    {'A', 'A', 'B', 'B'},
    {'A', 'B', 'A', 'B'},
    {'A', 'A', 'B', 'A'},
    {'A', 'B', 'A', 'A'},
    {'B', 'A', 'A', 'A'},
    {'A', 'A', 'A', 'B'},
    {'B', 'B', 'A', 'B'},
    {'B', 'A', 'B', 'B'},
    {'A', 'B', 'B', 'B'},
    {'B', 'B', 'B', 'A'},
    {'A', 'A', 'A', 'A'},
    {'B', 'B', 'B', 'B'},
    {'A', 'B', 'B', 'A'},
    {'B', 'A', 'A', 'B'},
}};

namespace {

constexpr const char* kFormatVersion = "version=\"1.5\" tiledversion=\"1.5.0\"";

// The single-corner tiles whose tile B corners make each diagonal cell.
constexpr int kDiagonalCell[2] = {14, 15};
constexpr std::size_t kDiagonalParts[2][2] = {{4, 5}, {6, 7}};

void copyInto(Picture& atlas, int cell, const Picture& tile)
{
    const int W = tile.width, H = tile.height;
    const int left = cell % kAtlasColumns * W, top = cell / kAtlasColumns * H;
    for (int y = 0; y < H; ++y) {
        Colour* row = &atlas.pixels[static_cast<std::size_t>(top + y) * atlas.width + left];
        for (int x = 0; x < W; ++x) row[x] = tile.at(x, y);
    }
}

Sprite spriteOf(const Picture& picture)
{
    Sprite sprite{picture.width, picture.height, {}};
    sprite.pixels.resize(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), sprite.pixels.begin(), pixelFromColour);
    return sprite;
}

Picture gridPicture(const ColourGrid& grid)
{
    return {grid.width, grid.height, std::vector<Colour>(grid.cells.begin(), grid.cells.end())};
}

// A pixel from tile B where either part took it from tile B, from tile A where both took it
// from tile A, black elsewhere.
Picture diagonal(const Picture& first, const Picture& firstOrigin, const Picture& second, const Picture& secondOrigin)
{
    Picture result{first.width, first.height, std::vector<Colour>(first.pixels.size(), 0)};
    for (std::size_t i = 0; i < result.pixels.size(); ++i) {
        if (firstOrigin.pixels[i] == kFromTileB)
            result.pixels[i] = first.pixels[i];
        else if (secondOrigin.pixels[i] == kFromTileB)
            result.pixels[i] = second.pixels[i];
        else if (firstOrigin.pixels[i] == kFromTileA && secondOrigin.pixels[i] == kFromTileA)
            result.pixels[i] = first.pixels[i];
    }
    return result;
}

char wangColour(char quarter)
{
    return quarter == 'A' ? '1' : '2';
}

}  // namespace

namespace {

// The sixteen cells from the twelve tiles, the two base tiles and the origins of the twelve.
Picture atlasOf(const std::array<Picture, 12>& tiles, const Picture& tileA, const Picture& tileB,
                const std::array<Picture, 12>& origins)
{
    const int W = tileA.width, H = tileA.height;
    Picture atlas{kAtlasColumns * W, kAtlasCells / kAtlasColumns * H,
                  std::vector<Colour>(static_cast<std::size_t>(kAtlasCells) * W * H, 0)};
    for (int n = 0; n < 12; ++n) copyInto(atlas, n, tiles[static_cast<std::size_t>(n)]);
    copyInto(atlas, 12, tileA);
    copyInto(atlas, 13, tileB);
    for (int d = 0; d < 2; ++d) {
        const auto [first, second] = kDiagonalParts[d];
        copyInto(atlas, kDiagonalCell[d], diagonal(tiles[first], origins[first], tiles[second], origins[second]));
    }
    return atlas;
}

std::array<Picture, 12> pictures(const TransitionSet& set)
{
    std::array<Picture, 12> result;
    for (std::size_t n = 0; n < set.size(); ++n) result[n] = SpritePicture(set[n]);
    return result;
}

// The last part of a path without its extension: "grass" for "tiles/grass.png".
std::string baseName(const std::string& path)
{
    std::string name = path;
    while (!name.empty() && name.back() == kPathSeparator) name.pop_back();
    name = name.substr(name.rfind(kPathSeparator) + 1);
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

Result<TerrainAtlas> terrainAtlas(const LoadedJob& loaded)
{
    const Sources& s = loaded.sources;
    const Result<TransitionSet> origins = transitionOrigins(loaded.job, s);
    if (!origins) return Failure{origins.error};
    const Result<TransitionSet> coverage = transitionCoverage(loaded.job, s);
    if (!coverage) return Failure{coverage.error};
    const std::array<Picture, 12> originPictures = pictures(*origins);
    const auto there = [&s](const std::vector<bool>& present, Colour from) {
        Picture picture{s.W, s.H, std::vector<Colour>(present.size())};
        for (std::size_t i = 0; i < present.size(); ++i) picture.pixels[i] = present[i] ? from : 0;
        return picture;
    };
    // The top-left W x H of each base tile. The diagonals pick their pixels by the recipe's
    // origins in both pictures, so each coverage belongs to the pixel beside it.
    return TerrainAtlas{atlasOf(pictures(loaded.tiles), gridPicture(s.gridA), gridPicture(s.gridB), originPictures),
                        atlasOf(pictures(*coverage), there(s.thereA, kFromTileA), there(s.thereB, kFromTileB),
                                originPictures)};
}

TiledNames tiledNames(const JobSpec& job)
{
    return {orDefault(baseName(job.outputName), "terrain"), orDefault(baseName(job.tileAPath), "tile A"),
            orDefault(baseName(job.tileBPath), "tile B")};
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
    xml += "   <wangcolor name=\"" + xmlEscaped(names.terrainA) + "\" color=\"#ff0000\" tile=\"12\" probability=\"1\"/>\n";
    xml += "   <wangcolor name=\"" + xmlEscaped(names.terrainB) + "\" color=\"#00ff00\" tile=\"13\" probability=\"1\"/>\n";
    for (int cell = 0; cell < kAtlasCells; ++cell)
        xml += "   <wangtile tileid=\"" + std::to_string(cell) + "\" wangid=\"" + cellWangId(cell) + "\"/>\n";
    xml += "  </wangset>\n";
    xml += " </wangsets>\n";
    xml += "</tileset>\n";
    return xml;
}

std::string sampleMapTmx(int W, int H, bool isometric)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += std::string("<map ") + kFormatVersion + " orientation=\"" + (isometric ? "isometric" : "orthogonal") +
           "\" renderorder=\"right-down\" width=\"16\" height=\"16\" tilewidth=\"" + std::to_string(W) +
           "\" tileheight=\"" + std::to_string(H) + "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    xml += " <tileset firstgid=\"1\" source=\"tileset.tsx\"/>\n";
    xml += " <layer id=\"1\" name=\"sample map\" width=\"16\" height=\"16\">\n";
    xml += "  <data encoding=\"csv\">\n";
    for (std::size_t i = 0; i < SampleMap.size(); ++i) {
        const std::int32_t code = SampleMap[i];
        const int tileId = code == -1 ? 12 : code == -2 ? 13 : code;
        xml += std::to_string(tileId + 1);  // the tileset's first global id is 1
        if (i + 1 < SampleMap.size()) xml += i % 16 == 15 ? ",\n" : ",";
    }
    xml += "\n</data>\n";
    xml += " </layer>\n";
    xml += "</map>\n";
    return xml;
}

Result<std::vector<ExportFile>> tiledFiles(const LoadedJob& loaded, ImageFormat atlasFormat)
{
    const Sources& s = loaded.sources;
    const bool isometric = loaded.job.isometric != 0;
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    try {
        const Result<TerrainAtlas> atlas = terrainAtlas(loaded);
        if (!atlas) return Failure{atlas.error};
        const std::optional<std::vector<std::uint8_t>> atlasBytes =
            encodeImage(atlasFormat, spriteOf(atlas->colours), spriteOf(atlas->coverage));
        if (!atlasBytes) return Failure{kTiledMemoryMessage};
        return std::vector<ExportFile>{
            fileWithBytes("atlas" + imageExtension(atlasFormat), *atlasBytes),
            fileWithBytes("tileset.tsx", bytes(tilesetTsx(s.W, s.H, isometric, tiledNames(loaded.job), atlasFormat))),
            fileWithBytes("sample.tmx", bytes(sampleMapTmx(s.W, s.H, isometric)))};
    } catch (const std::bad_alloc&) {
        return Failure{kTiledMemoryMessage};
    }
}
