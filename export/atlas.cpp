#include "export/atlas.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "image/pixel_format.h"

namespace {

// Pixels the atlas is made in at a time (4 MiB), whatever band the file's writer asks for: a
// writer's band of one row would read a quarter-turned tile's grids a column at a time.
constexpr std::size_t kAtlasBandPixels = std::size_t{1} << 20;

// Rows [first, first + count) of a base tile's cell, from its grid; with alpha where something
// is there.
void baseTileRows(const ColourGrid& grid, const ThereMap& there, bool withAlpha, int first, int count, std::uint32_t* to)
{
    const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(grid.width);
    const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(grid.width);
    const bool alpha = withAlpha && there.size() == grid.cells.size();
    for (std::size_t i = 0; i < n; ++i)
        to[i] = pixelFromColour(grid.cells[from + i]) | (alpha && there[from + i] ? 0xFF000000u : 0u);
}

// Rows of a diagonal cell: its two tiles' rows chosen between by their origins.
void diagonalRows(const TileBands& bands, int diagonal, int first, int count, std::uint32_t* to)
{
    const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.sources->W);
    const auto [firstTile, secondTile] = kDiagonalParts[diagonal];
    std::vector<std::uint32_t> second(n), firstOrigin(n), secondOrigin(n);
    tileBandRows(bands, firstTile, first, count, to);
    tileBandRows(bands, secondTile, first, count, second.data());
    tileOriginRows(bands, firstTile, first, count, firstOrigin.data());
    tileOriginRows(bands, secondTile, first, count, secondOrigin.data());
    constexpr std::uint32_t fromA = pixelFromColour(kFromTileA), fromB = pixelFromColour(kFromTileB);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t o1 = firstOrigin[i], o2 = secondOrigin[i];
        to[i] = o1 == fromB ? to[i] : o2 == fromB ? second[i] : o1 == fromA && o2 == fromA ? to[i] : 0;
    }
}

// Rows [first, first + count) of one cell, W pixels a row.
void cellRows(const TileBands& bands, int cell, int first, int count, std::uint32_t* to)
{
    const Sources& s = *bands.sources;
    if (cell < kTileACell) tileBandRows(bands, static_cast<std::size_t>(cell), first, count, to);
    else if (cell == kTileACell) baseTileRows(s.gridA, s.thereA, bands.withAlpha, first, count, to);
    else if (cell == kTileBCell) baseTileRows(s.gridB, s.thereB, bands.withAlpha, first, count, to);
    else diagonalRows(bands, cell - kFirstDiagonalCell, first, count, to);
}

// The atlas file a band at a time. The writers' bands are made from aligned bands of the atlas
// kept one at a time; a band that straddles two of them is made on its own.
bool writeAtlas(const TileBands& bands, ImageFormat format, const FilePieceSink& put)
{
    const int width = kAtlasColumns * bands.sources->W, height = kAtlasRows * bands.sources->H;
    const auto pixels = static_cast<std::size_t>(width);
    const int bandRows = static_cast<int>(std::clamp<std::size_t>(kAtlasBandPixels / pixels, 1, static_cast<std::size_t>(height)));
    std::vector<std::uint32_t> band(static_cast<std::size_t>(bandRows) * pixels);
    int bandFirst = -1;
    const auto rows = [&](int first, int count, std::uint32_t* to) {
        const int at = first / bandRows * bandRows;
        if (first + count > at + bandRows) {
            atlasRows(bands, first, count, to);
            return;
        }
        if (at != bandFirst) {
            atlasRows(bands, at, std::min(bandRows, height - at), band.data());
            bandFirst = at;
        }
        std::copy_n(band.data() + static_cast<std::size_t>(first - at) * pixels, static_cast<std::size_t>(count) * pixels, to);
    };
    bool fileFailed = false;
    const FilePieceSink toFile = [&](const std::uint8_t* bytes, std::size_t count) {
        if (put(bytes, count)) return true;
        fileFailed = true;
        return false;
    };
    if (writeImageInBands(format, width, height, rows, toFile)) return true;
    // The PNG writer gives false, not std::bad_alloc, when its own buffers cannot be had: a
    // failure that is not the file's is memory.
    if (!fileFailed) throw std::bad_alloc();
    return false;
}

}  // namespace

void atlasRows(const TileBands& bands, int first, int count, std::uint32_t* to)
{
    const int W = bands.sources->W, H = bands.sources->H;
    const std::size_t width = static_cast<std::size_t>(kAtlasColumns) * static_cast<std::size_t>(W);
    std::vector<std::uint32_t> cell;
    for (int row = first; row < first + count;) {
        // The part of the request in one row of cells.
        const int cellRow = row / H, y = row % H, n = std::min(H - y, first + count - row);
        cell.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(W));
        std::uint32_t* const out = to + static_cast<std::size_t>(row - first) * width;
        for (int column = 0; column < kAtlasColumns; ++column) {
            cellRows(bands, cellRow * kAtlasColumns + column, y, n, cell.data());
            for (int j = 0; j < n; ++j)
                std::copy_n(cell.data() + static_cast<std::size_t>(j) * W, W,
                            out + static_cast<std::size_t>(j) * width + static_cast<std::size_t>(column) * W);
        }
        row += n;
    }
}

ExportFile atlasFile(const TileBands& bands, ImageFormat format, std::string memoryLine)
{
    const auto kept = std::make_shared<const TileBands>(bands);
    return {"atlas" + imageExtension(format), {},
            [kept, format](const FilePieceSink& put) { return writeAtlas(*kept, format, put); }, std::move(memoryLine)};
}
