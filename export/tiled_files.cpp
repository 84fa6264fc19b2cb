#include "export/tiled_files.h"

#include <algorithm>
#include <new>

#include "image/bmp_write.h"
#include "platform/folders.h"
#include "image/sprites.h"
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

// Row y of cell n of the atlas.
std::uint32_t* cellRow(Sprite& atlas, int cell, int W, int H, int y)
{
    return atlas.row(cell / kAtlasColumns * H + y) + cell % kAtlasColumns * W;
}

void copyInto(Sprite& atlas, int cell, const Sprite& tile)
{
    for (int y = 0; y < tile.height; ++y) std::copy_n(tile.row(y), tile.width, cellRow(atlas, cell, tile.width, tile.height, y));
}

// A base tile's cell: its grid (the top-left W x H of the image), or where something is there.
void copyInto(Sprite& atlas, int cell, const ColourGrid& grid)
{
    for (int y = 0; y < grid.height; ++y)
        std::transform(grid.row(y), grid.row(y) + grid.width, cellRow(atlas, cell, grid.width, grid.height, y), pixelFromColour);
}

void copyInto(Sprite& atlas, int cell, int W, int H, const ThereMap& there, Colour from)
{
    for (int y = 0; y < H; ++y) {
        std::uint32_t* row = cellRow(atlas, cell, W, H, y);
        for (int x = 0; x < W; ++x) row[x] = there[static_cast<std::size_t>(y) * W + x] ? pixelFromColour(from) : 0;
    }
}

// A pixel from tile B where either part took it from tile B, from tile A where both took it
// from tile A, black elsewhere; which part gave a pixel the origins say.
void drawDiagonal(Sprite& atlas, int cell, const Sprite& first, const Sprite& firstOrigin, const Sprite& second,
                  const Sprite& secondOrigin)
{
    constexpr std::uint32_t fromA = pixelFromColour(kFromTileA), fromB = pixelFromColour(kFromTileB);
    for (int y = 0; y < first.height; ++y) {
        std::uint32_t* row = cellRow(atlas, cell, first.width, first.height, y);
        for (int x = 0; x < first.width; ++x) {
            const std::uint32_t o1 = firstOrigin.row(y)[x], o2 = secondOrigin.row(y)[x];
            row[x] = o1 == fromB                     ? first.row(y)[x]
                     : o2 == fromB                   ? second.row(y)[x]
                     : o1 == fromA && o2 == fromA    ? first.row(y)[x]
                                                     : 0;
        }
    }
}

char wangColour(char quarter)
{
    return quarter == 'A' ? '1' : '2';
}

// The twelve tiles, the two base tiles and the diagonals made of tiles by the recipe's origins.
void drawCells(Sprite& atlas, const TransitionSet& tiles, const TransitionSet& origins)
{
    for (int n = 0; n < 12; ++n) copyInto(atlas, n, tiles[static_cast<std::size_t>(n)]);
    for (int d = 0; d < 2; ++d) {
        const auto [first, second] = kDiagonalParts[d];
        drawDiagonal(atlas, kDiagonalCell[d], tiles[first], origins[first], tiles[second], origins[second]);
    }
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

Result<TerrainAtlas> terrainAtlas(const LoadedJob& loaded, bool withCoverage)
{
    const Sources& s = loaded.sources;
    const Result<TransitionSet> origins = transitionOrigins(loaded.job, s);
    if (!origins) return Failure{origins.error};
    TerrainAtlas atlas;
    const int width = kAtlasColumns * s.W, height = kAtlasCells / kAtlasColumns * s.H;
    std::optional<Sprite> colours = CreateSprite(width, height);
    if (!colours) return Failure{kTiledMemoryMessage};
    drawCells(*colours, loaded.tiles, *origins);
    copyInto(*colours, kTileACell, s.gridA);
    copyInto(*colours, kTileBCell, s.gridB);
    atlas.colours = std::move(*colours);
    if (!withCoverage) return atlas;
    const Result<TransitionSet> coverage = transitionCoverage(loaded.job, s);
    std::optional<Sprite> covered = CreateSprite(width, height);
    if (!coverage || !covered) return Failure{kTiledMemoryMessage};
    // The diagonals pick their pixels by the recipe's origins here too, so each coverage
    // belongs to the colour beside it.
    drawCells(*covered, *coverage, *origins);
    copyInto(*covered, kTileACell, s.W, s.H, s.thereA, kFromTileA);
    copyInto(*covered, kTileBCell, s.W, s.H, s.thereB, kFromTileB);
    atlas.coverage = std::move(*covered);
    return atlas;
}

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
        xml += std::to_string(atlasCellOf(SampleMap[i]) + 1);  // the tileset's first global id is 1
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
        const Result<TerrainAtlas> atlas = terrainAtlas(loaded, atlasFormat == ImageFormat::png);
        if (!atlas) return Failure{atlas.error};
        const std::optional<std::vector<std::uint8_t>> atlasBytes =
            encodeImage(atlasFormat, atlas->colours, atlas->coverage);
        if (!atlasBytes) return Failure{kTiledMemoryMessage};
        return std::vector<ExportFile>{
            fileWithBytes("atlas" + imageExtension(atlasFormat), *atlasBytes),
            fileWithBytes("tileset.tsx", bytes(tilesetTsx(s.W, s.H, isometric, tiledNames(loaded.job), atlasFormat))),
            fileWithBytes("sample.tmx", bytes(sampleMapTmx(s.W, s.H, isometric)))};
    } catch (const std::bad_alloc&) {
        return Failure{kTiledMemoryMessage};
    }
}
