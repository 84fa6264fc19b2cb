/*
 * Builds the text of two XML files for the Tiled map editor: a tileset over the atlas, and a
 * sample map that refers to it. tiledFiles packs what each text needs into a closure and returns;
 * the text is made when a writer runs that closure, and goes to its sink in one piece. The two
 * files agree through cell numbers: a tile id in the tileset is a cell of the set, and the map
 * stores the same cell plus one. Names are settled first in tiledNames and escaped at the point
 * where they enter the XML.
 */
#include "export/tiled_files.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <functional>
#include <new>

#include "export/xml_text.h"
#include "platform/folders.h"
#include "synth/corner_map.h"
#include "synth/terrain_name.h"
#include "synth/terrain_set.h"
#include "synth/terrain_variants.h"

namespace {

constexpr const char* kFormatVersion = "version=\"1.5\" tiledversion=\"1.5.0\"";

// "#rrggbb".
std::string tiledColour(const TerrainColour& c)
{
    constexpr const char* kHex = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t channel : {c.red, c.green, c.blue}) {
        // The high four bits give the first digit and the low four the second: 128 is 0x80, so it
        // becomes "80".
        text += kHex[channel >> 4];
        text += kHex[channel & 15];
    }
    return text;
}

// The last part of a path without its extension: "grass" for "tiles/grass.png".
std::string baseName(const std::string& path)
{
    // Separators at the end go first, so that "tiles/grass/" still gives "grass"; a path of
    // separators alone ends as an empty name.
    std::string name = path;
    while (!name.empty() && IsPathSeparator(name.back())) name.pop_back();
    // rend() - last counts the characters up to and including the last separator: 6 for
    // "tiles/grass.png", which leaves "grass.png". Without a separator the count is 0 and nothing
    // is erased.
    const auto last = std::find_if(name.rbegin(), name.rend(), IsPathSeparator);
    name.erase(0, static_cast<std::size_t>(name.rend() - last));
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts, so "a.b.png" gives "a.b"; a name whose only dot comes first, such
    // as ".png", stays whole instead of becoming empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string orDefault(const std::string& name, const char* fallback)
{
    return name.empty() ? fallback : name;
}

}  // namespace

std::string weightText(double weight)
{
    char text[32];
    // to_chars writes a point whatever the locale is. The shortest form of a double takes at most
    // 24 characters, so the buffer cannot run out; no terminator is written, hence the cut at
    // written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, weight);
    return std::string(text, written.ptr);
}

TiledNames tiledNames(const JobSpec& job)
{
    // A name the job gives stays as it is; one taken from a tile's file follows the rule of
    // names, and one that a terrain below already has gets a number ("grass 2"), so that one
    // tile used for two terrains still makes two terrains the map editors tell apart.
    std::vector<std::string> taken;
    // Each call reads and extends `taken`, so the calls must run from the bottom terrain up: the
    // lower one keeps the plain name. A name the job gives is entered too, so that later file
    // names avoid it.
    const auto terrain = [&taken](const std::string& name, const std::string& tilePath, const std::string& fallback) {
        std::string chosen = name;
        if (chosen.empty()) {
            const std::string base = orDefault(asTerrainName(baseName(tilePath)), fallback.c_str());
            chosen = base;
            // Each try builds on `base`, so three terrains with the base "grass" become "grass",
            // "grass 2" and "grass 3", not "grass 2 3".
            for (int k = 2; std::find(taken.begin(), taken.end(), chosen) != taken.end(); ++k)
                chosen = base + " " + std::to_string(k);
        }
        taken.push_back(chosen);
        return chosen;
    };
    // A braced list is evaluated from left to right, so tile A is named before tile B; as
    // arguments of a function call the two could run in either order.
    TiledNames names{orDefault(asTerrainName(baseName(job.outputName)), "terrain"), terrain(job.terrainAName, job.tileAPath, "tile A"),
                     terrain(job.terrainBName, job.tileBPath, "tile B")};
    // The size is read before the push: the first upper terrain sees 0 and falls back to "terrain
    // 3".
    for (const UpperTerrain& upper : job.upperTerrains)
        names.upperTerrains.push_back(terrain(upper.name, upper.tilePath, "terrain " + std::to_string(3 + names.upperTerrains.size())));
    return names;
}

std::vector<std::string> terrainNames(const TiledNames& names)
{
    std::vector<std::string> all = {names.terrainA, names.terrainB};
    all.insert(all.end(), names.upperTerrains.begin(), names.upperTerrains.end());
    return all;
}

std::string cellWangId(int terrains, int cell)
{
    // `cell` counts the keys of a plain corner set here, not the cells of an atlas, which is why
    // tilesetTsx passes the keyIndex of a cell's key.
    const CellCorners c = cellKey(cornerSet(terrains, 0, 0), cell).corners;
    std::string id;
    // A wang id has eight places clockwise from the top edge. The edges stay 0 in a corner set,
    // and colours count from 1 because 0 means none: terrain 1 at the top right and terrain 0
    // elsewhere give "0,2,0,1,0,1,0,1".
    for (const int corner : {c.topRight, c.bottomRight, c.bottomLeft, c.topLeft}) {
        id += id.empty() ? "0," : ",0,";
        id += std::to_string(corner + 1);
    }
    return id;
}

std::string cellWangId(int cell)
{
    return cellWangId(2, cell);
}

std::string tilesetTsx(const TerrainSet& set, bool isometric, const TiledNames& names, ImageFormat atlasFormat)
{
    // Read below for each of the set's terrains without a bounds check, so `names` must hold at
    // least set.terrains names.
    const std::vector<std::string> terrains = terrainNames(names);
    const int n = set.terrains, W = set.W, H = set.H;
    const int columns = set.columns, cells = cellCount(set);
    const std::string w = std::to_string(W), h = std::to_string(H);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += std::string("<tileset ") + kFormatVersion + " name=\"" + xmlEscaped(names.tileset) + "\" tilewidth=\"" + w + "\" tileheight=\"" + h +
           "\" tilecount=\"" + std::to_string(cells) + "\" columns=\"" + std::to_string(columns) + "\">\n";
    if (isometric) xml += " <grid orientation=\"isometric\" width=\"" + w + "\" height=\"" + h + "\"/>\n";
    // A BMP atlas says "nothing here" with black; a PNG one with its alpha.
    const bool png = atlasFormat == ImageFormat::png;
    // Both branches close the quote of the source attribute. The products are 64-bit because
    // columns * W may pass the range of int.
    xml += std::string(" <image source=\"atlas") + imageExtension(atlasFormat) + (png ? "\"" : "\" trans=\"000000\"") +
           " width=\"" + std::to_string(static_cast<std::int64_t>(columns) * W) +
           "\" height=\"" + std::to_string(static_cast<std::int64_t>(cells / columns) * H) + "\"/>\n";
    xml += " <wangsets>\n";
    xml += "  <wangset name=\"" + xmlEscaped(names.tileset) + "\" type=\"corner\" tile=\"-1\">\n";
    // Tiled numbers the colours from 1 in the order they stand here, so the loop must follow the
    // terrain order to match the corner + 1 of cellWangId.
    for (int k = 0; k < n; ++k) {
        // Each colour's tile is the cell of that terrain alone.
        const int solid = cellOfKey(set, {{k, k, k, k}});
        xml += "   <wangcolor name=\"" + xmlEscaped(terrains[static_cast<std::size_t>(k)]) + "\" color=\"" +
               tiledColour(kTerrainColours[static_cast<std::size_t>(k)]) + "\" tile=\"" + std::to_string(solid) +
               "\" probability=\"1\"/>\n";
    }
    // A tile's frames after its first are its animation, no tiles of their own.
    for (int cell = 0; cell < cells; ++cell)
        if (isTile(set, cell))
            xml += "   <wangtile tileid=\"" + std::to_string(cell) + "\" wangid=\"" + cellWangId(n, keyIndex(set, cellKey(set, cell))) + "\"/>\n";
    xml += "  </wangset>\n";
    xml += " </wangsets>\n";
    // A variant's weight where it is not the default, and the frames of a tile that moves.
    for (int cell = 0; cell < cells; ++cell) {
        if (!isTile(set, cell)) continue;
        const bool weighed = cellWeight(set, cell) != 1.0, animated = isAnimated(set, cell);
        if (!weighed && !animated) continue;
        xml += " <tile id=\"" + std::to_string(cell) + "\"";
        if (weighed) xml += " probability=\"" + weightText(cellWeight(set, cell)) + "\"";
        if (!animated) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n  <animation>\n";
        // Frame 0 is listed like the others, since Tiled plays just the frames named here.
        // set.frameMs needs an entry for each frame.
        for (int f = 0; f < set.frames; ++f)
            xml += "   <frame tileid=\"" + std::to_string(frameCell(set, cell, f)) + "\" duration=\"" +
                   std::to_string(set.frameMs[static_cast<std::size_t>(f)]) + "\"/>\n";
        xml += "  </animation>\n </tile>\n";
    }
    xml += "</tileset>\n";
    return xml;
}

std::string mapTmx(const TerrainSet& set, bool isometric, const CornerMap& map, const std::string& layerName, std::uint32_t variantSeed)
{
    const int W = set.W, H = set.H;
    const std::string columns = std::to_string(map.columns), rows = std::to_string(map.rows);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The one layer has id 1 and there are no objects, so the next free ids are 2 and 1; another
    // layer would have to raise nextlayerid.
    xml += std::string("<map ") + kFormatVersion + " orientation=\"" + (isometric ? "isometric" : "orthogonal") +
           "\" renderorder=\"right-down\" width=\"" + columns + "\" height=\"" + rows + "\" tilewidth=\"" +
           std::to_string(W) + "\" tileheight=\"" + std::to_string(H) +
           "\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    // The source has no folder, so the map finds its tileset only beside itself, under the name
    // tiledFiles gives that file.
    xml += " <tileset firstgid=\"1\" source=\"tileset.tsx\"/>\n";
    xml += " <layer id=\"1\" name=\"" + xmlEscaped(layerName) + "\" width=\"" + columns + "\" height=\"" + rows + "\">\n";
    xml += "  <data encoding=\"csv\">\n";
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            // The tileset's first global id is 1; 0 leaves a cell without a tile in the set empty.
            xml += std::to_string(mapCell(set, map, c, r, variantSeed) + 1);
            // A comma follows each number but the map's last, and a line break comes after it at a
            // row's end: two rows of two read "1,2," and "3,4".
            if (r + 1 < map.rows || c + 1 < map.columns) xml += c + 1 == map.columns ? ",\n" : ",";
        }
    }
    xml += "\n</data>\n";
    xml += " </layer>\n";
    xml += "</map>\n";
    return xml;
}

std::string sampleMapTmx(const TerrainSet& set, bool isometric, std::uint32_t variantSeed)
{
    return mapTmx(set, isometric, sampleCornerMap(set.terrains), "sample map", variantSeed);
}

Result<std::vector<ExportFile>> tiledFiles(const JobSpec& job, const TerrainSet& jobSet, ImageFormat atlasFormat)
{
    // Made as they are written, each on the thread that writes it: beside the atlas, not before it.
    const auto textFile = [](std::string name, std::function<std::string()> text) {
        return ExportFile{std::move(name), {},
                          [text = std::move(text)](const FilePieceSink& put) {
                              const std::string made = text();
                              return put(reinterpret_cast<const std::uint8_t*>(made.data()), made.size());
                          },
                          kTiledMemoryLine};
    };
    try {
        const bool isometric = job.isometric != 0;
        // Both closures share this one copy, because they may run after jobSet is gone; it is
        // const, so two threads can read it without a lock.
        const auto set = std::make_shared<const TerrainSet>(jobSet);
        const std::uint32_t seed = job.variants.seed;
        return std::vector<ExportFile>{
            textFile("tileset.tsx", [names = tiledNames(job), set, isometric, atlasFormat] { return tilesetTsx(*set, isometric, names, atlasFormat); }),
            textFile("sample.tmx", [set, isometric, seed] { return sampleMapTmx(*set, isometric, seed); })};
    } catch (const std::bad_alloc&) {
        return Failure{kTiledMemoryMessage};
    }
}
