#include "export/atlas.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "image/pixel_format.h"
#include "platform/work_threads.h"
#include "synth/corner_map.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"

namespace {

// Pixels the atlas is made in at a time (4 MiB), whatever band the file's writer asks for: a
// writer's band of one row would read a quarter-turned tile's grids a column at a time.
constexpr std::size_t kAtlasBandPixels = std::size_t{1} << 20;

// Pixels of a set's atlas worth a thread of their own. Its rows are copies, as fast as memory
// takes them, and a band made on other cores must travel to the writer's: only a band of a
// million pixels or so gains from a few threads.
constexpr std::size_t kAtlasPixelsPerThread = std::size_t{256} << 10;

// The atlas file a band at a time. With keptPixels, the writers' bands are made from aligned
// bands of the atlas of about that many pixels, kept one at a time (a band that straddles two
// of them is made on its own); without, each is made straight into the writer's rows.
// `atlasRows` must be safe to call from several threads at once for bands that do not overlap:
// so are the rows given to the writer, which make a band straight into its place while another
// thread holds the kept one.
bool writeAtlas(int width, int height, const BandRows& atlasRows, ImageFormat format, const FilePieceSink& put,
                std::size_t keptPixels = kAtlasBandPixels)
{
    const auto pixels = static_cast<std::size_t>(width);
    const int bandRows = static_cast<int>(std::clamp<std::size_t>(keptPixels / pixels, 1, static_cast<std::size_t>(height)));
    std::vector<std::uint32_t> band(keptPixels == 0 ? 0 : static_cast<std::size_t>(bandRows) * pixels);
    int bandFirst = -1;
    std::mutex keeping;
    const auto rows = [&](int first, int count, std::uint32_t* to) {
        if (keptPixels == 0) {
            atlasRows(first, count, to);
            return;
        }
        const int at = first / bandRows * bandRows;
        const std::unique_lock<std::mutex> kept(keeping, std::try_to_lock);
        if (!kept || first + count > at + bandRows) {
            atlasRows(first, count, to);
            return;
        }
        if (at != bandFirst) {
            atlasRows(at, std::min(bandRows, height - at), band.data());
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
    // The rows are safe for disjoint bands from several threads: the PNG writer's passes may run
    // on every free core, the sink is still called from this thread alone.
    if (writeImageInBands(format, width, height, rows, toFile, true)) return true;
    // The PNG writer gives false, not std::bad_alloc, when its own buffers cannot be had: a
    // failure that is not the file's is memory.
    if (!fileFailed) throw std::bad_alloc();
    return false;
}

// A two-terrain set of the bands' one level.
TerrainLevels oneLevel(const TileBands& bands)
{
    return {2, bands.sources->W, bands.sources->H, {bands}};
}

}  // namespace

void atlasRows(const TileBands& bands, int first, int count, std::uint32_t* to)
{
    terrainAtlasRows(oneLevel(bands), first, count, to);
}

ExportFile atlasFile(const TileBands& bands, ImageFormat format, std::string memoryLine)
{
    return terrainAtlasFile(std::make_shared<const TerrainLevels>(oneLevel(bands)), format, 1, std::move(memoryLine));
}

bool terrainAtlasFits(const TerrainSet& set)
{
    return std::int64_t{set.columns} * set.W <= kMostAtlasSide && std::int64_t{atlasCellRows(set)} * set.H <= kMostAtlasSide;
}

std::string terrainAtlasTooBigMessage(const TerrainSet& set)
{
    std::string variants = set.variants > 1 ? " in " + std::to_string(set.variants) + " variants" : "";
    if (set.frames > 1) variants += (set.variants > 1 ? " of " : " in ") + std::to_string(set.frames) + " frames";
    return "a set of " + std::to_string(set.terrains) + " terrains" + variants + " with tiles of " + std::to_string(set.W) + " x " +
           std::to_string(set.H) + " makes an atlas of " + std::to_string(std::int64_t{set.columns} * set.W) + " x " +
           std::to_string(std::int64_t{atlasCellRows(set)} * set.H) + " pixels, and an atlas is at most " +
           std::to_string(kMostAtlasSide) + " x " + std::to_string(kMostAtlasSide) + ".\r\nnothing saved.";
}

void terrainAtlasRows(const TerrainLevels& levels, int first, int count, std::uint32_t* to, int threads)
{
    if (count <= 0) return;
    // The first band of a set makes its levels' cells, on the same threads.
    levelCells(levels, threads);
    const SetBands set = setBands(levels);
    const int W = set.set.W, H = set.set.H, columns = set.set.columns;
    const std::size_t width = static_cast<std::size_t>(columns) * static_cast<std::size_t>(W);
    // One task a cell of each row of cells the request reaches, each written straight into its
    // place: the tasks' pixels never overlap, and nothing but the levels is shared.
    const int firstCellRow = first / H, cellRowCount = (first + count - 1) / H - firstCellRow + 1;
    const std::size_t tasks = static_cast<std::size_t>(cellRowCount) * static_cast<std::size_t>(columns);
    const int used = threadsForWork(static_cast<std::size_t>(count) * width, kAtlasPixelsPerThread, threads);
    runOnFreeThreads(tasks, used, [&](std::size_t task) {
        const int cellRow = firstCellRow + static_cast<int>(task / static_cast<std::size_t>(columns));
        const int column = static_cast<int>(task % static_cast<std::size_t>(columns));
        const int row = std::max(first, cellRow * H), end = std::min(first + count, (cellRow + 1) * H);
        std::uint32_t* const out = to + static_cast<std::size_t>(row - first) * width + static_cast<std::size_t>(column) * W;
        const int cell = cellRow * columns + column;
        if (!isWritten(set.set, cell)) {
            for (int j = 0; j < end - row; ++j) std::fill_n(out + static_cast<std::size_t>(j) * width, W, 0u);
            return;
        }
        cellRows(set, cell, row - cellRow * H, end - row, out, width);
    });
}

ExportFile terrainAtlasFile(std::shared_ptr<const TerrainLevels> levels, ImageFormat format, int threads, std::string memoryLine)
{
    return {"atlas" + imageExtension(format), {},
            [levels, format, threads](const FilePieceSink& put) {
                const TerrainSet set = setBands(*levels).set;
                const int rows = atlasCellRows(set);
                // Cells made once are copied into any band cheaply, and a kept band would cost
                // fresh memory and a second copy of every pixel; cells composed from the grids
                // are made a kept band at a time, whatever band the writer asks for.
                const std::size_t kept = levels->cells ? 0 : kAtlasBandPixels;
                return writeAtlas(set.columns * set.W, rows * set.H,
                                  [&](int first, int count, std::uint32_t* to) { terrainAtlasRows(*levels, first, count, to, threads); },
                                  format, put, kept);
            },
            std::move(memoryLine)};
}

std::string cellFileName(const TerrainSet& set, const CellKey& key, ImageFormat format)
{
    const CellCorners& c = key.corners;
    const std::string variant = set.variants > 1 ? "-" + std::to_string(key.variant) : "";
    const std::string frame = set.frames > 1 ? "-" + std::to_string(key.frame) : "";
    return "cell-" + std::to_string(c.topLeft) + std::to_string(c.topRight) + std::to_string(c.bottomRight) +
           std::to_string(c.bottomLeft) + variant + frame + imageExtension(format);
}

std::string cellFileName(int terrains, int cell, ImageFormat format)
{
    const TerrainSet set = cornerSet(terrains, 0, 0);
    return cellFileName(set, cellKey(set, cell), format);
}

std::vector<ExportFile> cellFiles(std::shared_ptr<const TerrainLevels> levels, ImageFormat format)
{
    const auto set = std::make_shared<const SetBands>(setBands(*levels));
    std::vector<ExportFile> files;
    for (int cell = 0; cell < cellCount(set->set); ++cell) {
        if (!isWritten(set->set, cell)) continue;
        files.push_back({cellFileName(set->set, cellKey(set->set, cell), format), {},
                         [levels, set, format, cell](const FilePieceSink& put) {
                             return writeImageInBands(format, set->set.W, set->set.H,
                                                      [&](int first, int count, std::uint32_t* to) {
                                                          cellRows(*set, cell, first, count, to);
                                                      },
                                                      put);
                         }});
    }
    return files;
}
