// A many-terrain corner set with plain pictures, for checking a map editor's render of the
// sample map: each atlas cell shows its four corners' terrain colours, one quarter each (a
// square's quarters, a diamond's wedges around its points), black (transparent) elsewhere.
//   corner_set_render write FOLDER square|isometric TERRAINS W H
//     writes FOLDER/atlas.bmp, tileset.tsx and sample.tmx
//   corner_set_render check RENDER square|isometric TERRAINS W H
//     checks that the render of sample.tmx shows, at every cell, the corners of the sample map
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/tiled_files.h"
#include "image/sprites.h"
#include "platform/file_io.h"
#include "synth/corner_map.h"
#include "tests/support/fixtures.h"

namespace {

enum Quarter { TopLeft, TopRight, BottomRight, BottomLeft };

// Which corner's quarter (x, y) of a W x H cell lies in, or -1 outside a diamond.
int quarterAt(int x, int y, int W, int H, bool isometric)
{
    if (!isometric) return y < H / 2 ? (x < W / 2 ? TopLeft : TopRight) : (x < W / 2 ? BottomLeft : BottomRight);
    // Twice the offsets from the centre, in units where the diamond is |u| + |v| <= 1.
    const long u = 2L * (2 * x + 1 - W) * H, v = 2L * (2 * y + 1 - H) * W, r = 2L * W * H;
    if (std::labs(u) + std::labs(v) > r) return -1;
    if (-v > std::labs(u)) return TopLeft;     // the top point
    if (v > std::labs(u)) return BottomRight;  // the bottom point
    return u > 0 ? TopRight : BottomLeft;      // the right and the left point
}

// Well inside each quarter.
void samplePoint(int quarter, int W, int H, bool isometric, int& x, int& y)
{
    if (!isometric) {
        x = quarter == TopLeft || quarter == BottomLeft ? W / 4 : 3 * W / 4;
        y = quarter == TopLeft || quarter == TopRight ? H / 4 : 3 * H / 4;
        return;
    }
    const int xs[] = {W / 2, 3 * W / 4, W / 2, W / 4}, ys[] = {H / 4, H / 2, 3 * H / 4, H / 2};
    x = xs[quarter];
    y = ys[quarter];
}

int cornerOf(const CellCorners& c, int quarter)
{
    const int corners[] = {c.topLeft, c.topRight, c.bottomRight, c.bottomLeft};
    return corners[quarter];
}

Colour colourOf(int terrain)
{
    const TerrainColour& c = kTerrainColours[static_cast<std::size_t>(terrain)];
    return rgb(c.red, c.green, c.blue);
}

TiledNames namesOf(int terrains)
{
    TiledNames names{"render", "terrain 1", "terrain 2"};
    for (int k = 2; k < terrains; ++k) names.upperTerrains.push_back("terrain " + std::to_string(k + 1));
    return names;
}

bool writeText(const std::string& path, const std::string& text)
{
    return static_cast<bool>(writeFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end())));
}

int write(const std::string& folder, bool isometric, int n, int W, int H)
{
    const int columns = keysPerRow(cornerSet(n, W, H));
    const Picture atlas = fixtures::makePicture(columns * W, atlasCellCount(n) / columns * H, [&](int x, int y) {
        const CellCorners corners = cornersOfAtlasCell(n, y / H * columns + x / W);
        const int quarter = quarterAt(x % W, y % H, W, H, isometric);
        return quarter < 0 ? Colour{0} : colourOf(cornerOf(corners, quarter));
    });
    fixtures::writeBmp(folder + "/atlas.bmp", atlas);
    const bool ok = writeText(folder + "/tileset.tsx", tilesetTsx(cornerSet(n, W, H), isometric, namesOf(n), ImageFormat::bmp)) &&
                    writeText(folder + "/sample.tmx", sampleMapTmx(cornerSet(n, W, H), isometric));
    return ok ? 0 : 1;
}

int check(const std::string& renderPath, bool isometric, int n, int W, int H)
{
    const Result<Sprite> render = LoadSpriteImage(renderPath);
    if (!render) {
        std::fprintf(stderr, "corner_set_render: can't load %s\n", renderPath.c_str());
        return 1;
    }
    const CornerMap map = sampleCornerMap(n);
    int wrong = 0;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            // Where Tiled puts the cell: side by side, or the diamond of an isometric map whose
            // cell (0, 0) has its top-left at ((rows - 1) W / 2, 0).
            const int left = isometric ? (c - r + map.rows - 1) * W / 2 : c * W;
            const int top = isometric ? (c + r) * H / 2 : r * H;
            const CellCorners corners = cellCorners(map, c, r);
            for (int quarter = TopLeft; quarter <= BottomLeft; ++quarter) {
                int x = 0, y = 0;
                samplePoint(quarter, W, H, isometric, x, y);
                const Colour seen = ReadPixel(*render, left + x, top + y), expected = colourOf(cornerOf(corners, quarter));
                if (seen != expected && ++wrong <= 10)
                    std::fprintf(stderr, "cell %d, %d, corner %d: %06x where terrain %d's %06x belongs\n", c, r, quarter,
                                 static_cast<unsigned>(seen), cornerOf(corners, quarter), static_cast<unsigned>(expected));
            }
        }
    }
    if (wrong) std::fprintf(stderr, "%d corners of %d wrong\n", wrong, 4 * map.rows * map.columns);
    return wrong ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fputs("usage: corner_set_render write FOLDER|check RENDER square|isometric TERRAINS W H\n", stderr);
        return 2;
    }
    const std::string mode = argv[1], shape = argv[3];
    const int n = std::atoi(argv[4]), W = std::atoi(argv[5]), H = std::atoi(argv[6]);
    if ((shape != "square" && shape != "isometric") || n < 2 || n > kMostTerrains || W < 4 || H < 4) return 2;
    const bool isometric = shape == "isometric";
    if (mode == "write") return write(argv[2], isometric, n, W, H);
    if (mode == "check") return check(argv[2], isometric, n, W, H);
    return 2;
}
