#include "synth/terrain_levels.h"

#include <algorithm>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "image/pixel_format.h"
#include "image/sprites.h"
#include "platform/work_threads.h"
#include "synth/corner_cells.h"
#include "synth/corner_map.h"
#include "synth/terrain_frames.h"
#include "synth/terrain_variants.h"

namespace {

// Pixels of the levels' cells worth a thread of their own as they are made.
constexpr std::size_t kLevelCellPixelsPerThread = std::size_t{16} << 10;

constexpr std::uint32_t kPixelFromA = pixelFromColour(kFromTileA), kPixelFromB = pixelFromColour(kFromTileB);

const std::string& tileOf(const JobSpec& job, int terrain)
{
    return terrain == 0 ? job.tileAPath : terrain == 1 ? job.tileBPath : job.upperTerrains[static_cast<std::size_t>(terrain - 2)].tilePath;
}

const std::string& nameOf(const JobSpec& job, int terrain)
{
    return terrain == 0 ? job.terrainAName : terrain == 1 ? job.terrainBName : job.upperTerrains[static_cast<std::size_t>(terrain - 2)].name;
}

const ImageOrigin& tileOrigin(const JobSpec& job, int terrain)
{
    return terrain < 2 ? job.imageOrigins[static_cast<std::size_t>(terrain)]
                       : job.upperTerrains[static_cast<std::size_t>(terrain - 2)].imageOrigins[0];
}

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

// Rows of a diagonal cell: its two tiles' rows chosen between by their origins. With blend, where
// both tiles come from the same side, the pixel of the larger share of tile B: a soft border of
// one tile reaching into the other's corner of pure tile B would leave its mix there as specks.
void diagonalRows(const TileBands& bands, int diagonal, int first, int count, std::uint32_t* to, std::uint32_t* origins)
{
    const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.sources->W);
    const auto [firstTile, secondTile] = kDiagonalParts[diagonal];
    const bool blend = bands.job.blend;
    std::vector<std::uint32_t> second(n), firstOrigin(n), secondOrigin(n), firstShare(blend ? n : 0), secondShare(blend ? n : 0);
    tileBandRows(bands, firstTile, first, count, to);
    tileBandRows(bands, secondTile, first, count, second.data());
    tileOriginRows(bands, firstTile, first, count, firstOrigin.data(), blend ? firstShare.data() : nullptr);
    tileOriginRows(bands, secondTile, first, count, secondOrigin.data(), blend ? secondShare.data() : nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t o1 = firstOrigin[i], o2 = secondOrigin[i];
        const bool fromB = o1 == kPixelFromB || o2 == kPixelFromB, fromA = o1 == kPixelFromA && o2 == kPixelFromA;
        const bool secondMore = blend && o1 == o2 && secondShare[i] > firstShare[i];
        to[i] = secondMore ? second[i] : o1 == kPixelFromB ? to[i] : o2 == kPixelFromB ? second[i] : fromA ? to[i] : 0;
        if (origins) origins[i] = fromB ? kPixelFromB : fromA ? kPixelFromA : 0;
    }
}

// Every level's cells (LevelCells), a cell to a task: each made with its origins, which give
// the pixels taken from neither tile (0) and the runs of those not taken from tile A; the runs
// are then put in order.
LevelCells makeLevelCells(const std::vector<TileBands>& bands, int W, int H, int threads)
{
    const std::size_t width = static_cast<std::size_t>(W), cellPixels = width * static_cast<std::size_t>(H);
    const std::size_t cellCount = bands.size() * kAtlasCells;
    LevelCells cells;
    cells.pixels.resize(cellCount * cellPixels);
    std::vector<std::vector<std::uint16_t>> runs(cellCount);
    std::vector<std::uint32_t> rowRuns(cellCount * static_cast<std::size_t>(H));  // each row's count of runs
    runOnFreeThreads(cellCount, threadsForWork(cellCount * cellPixels, kLevelCellPixelsPerThread, threads), [&](std::size_t n) {
        std::uint32_t* const pixels = cells.pixels.data() + n * cellPixels;
        std::vector<std::uint32_t> origins(cellPixels);
        twoTerrainCellRows(bands[n / kAtlasCells], static_cast<int>(n % kAtlasCells), 0, H, pixels, origins.data());
        std::vector<std::uint16_t>& cellRuns = runs[n];
        for (std::size_t y = 0, row = 0; row < cellPixels; ++y, row += width) {
            const std::size_t before = cellRuns.size();
            bool inRun = false;
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t origin = origins[row + x];
                if (origin != kPixelFromA && origin != kPixelFromB) pixels[row + x] = 0;
                if ((origin != kPixelFromA) != inRun) {
                    cellRuns.push_back(static_cast<std::uint16_t>(x));
                    inRun = !inRun;
                }
            }
            if (inRun) cellRuns.push_back(static_cast<std::uint16_t>(width));
            rowRuns[n * static_cast<std::size_t>(H) + y] = static_cast<std::uint32_t>((cellRuns.size() - before) / 2);
        }
    });
    std::size_t all = 0;
    for (const auto& cellRuns : runs) all += cellRuns.size();
    cells.runs.reserve(all);
    for (const auto& cellRuns : runs) cells.runs.insert(cells.runs.end(), cellRuns.begin(), cellRuns.end());
    cells.rowRuns.resize(rowRuns.size() + 1);
    std::uint32_t first = 0;
    for (std::size_t r = 0; r < rowRuns.size(); ++r) {
        cells.rowRuns[r] = first;
        first += rowRuns[r];
    }
    cells.rowRuns.back() = first;
    return cells;
}

// The rows of a set's cell from the levels' cells: its lowest level's rows (level 1's, or
// terrain lo's whole tile when every corner is lo or above), then each level up to its highest
// corner's copying its runs over them. Levels above the highest corner show nothing.
void rowsFromLevelCells(const TerrainLevels& levels, const LevelCells& cells, const CellCorners& c, std::size_t firstLevel, int first,
                        int count, std::uint32_t* to, std::size_t stride)
{
    const std::size_t width = static_cast<std::size_t>(levels.W), height = static_cast<std::size_t>(levels.H);
    const int lo = std::min({c.topLeft, c.topRight, c.bottomRight, c.bottomLeft});
    const int hi = std::max({c.topLeft, c.topRight, c.bottomRight, c.bottomLeft});
    const auto levelCell = [&](int k) {
        const CellCorners over{c.topLeft >= k, c.topRight >= k, c.bottomRight >= k, c.bottomLeft >= k};
        return (firstLevel + static_cast<std::size_t>(k - 1)) * kAtlasCells + static_cast<std::size_t>(atlasCellOfCorners(2, over));
    };
    const int base = std::max(lo, 1);
    const std::uint32_t* const from = cells.pixels.data() + (levelCell(base) * height + static_cast<std::size_t>(first)) * width;
    for (int j = 0; j < count; ++j) std::copy_n(from + static_cast<std::size_t>(j) * width, width, to + static_cast<std::size_t>(j) * stride);
    for (int k = base + 1; k <= hi; ++k) {
        const std::size_t at = levelCell(k) * height + static_cast<std::size_t>(first);
        for (int j = 0; j < count; ++j) {
            const std::uint32_t* const row = cells.pixels.data() + (at + static_cast<std::size_t>(j)) * width;
            std::uint32_t* const out = to + static_cast<std::size_t>(j) * stride;
            const std::size_t end = cells.rowRuns[at + static_cast<std::size_t>(j) + 1];
            for (std::size_t r = cells.rowRuns[at + static_cast<std::size_t>(j)]; r < end; ++r) {
                const std::size_t b = cells.runs[2 * r], e = cells.runs[2 * r + 1];
                std::copy(row + b, row + e, out + b);
            }
        }
    }
}

// The failure of a level whose tile A is of W x H pixels, not the job's levelW x levelH.
Failure otherSizeFailure(const JobSpec& level, int terrain, int W, int H, int levelW, int levelH)
{
    const ImageOrigin& origin = level.imageOrigins[0];
    const std::string named = origin.at.empty() ? "terrain " + std::to_string(terrain + 1) + " tile '" + level.tileAPath + "'"
                                                : origin.at + ": '" + origin.written + "'";
    return Failure{named + " is " + std::to_string(W) + " x " + std::to_string(H) + ", not " + std::to_string(levelW) + " x " +
                   std::to_string(levelH) + " as terrain 1's tile: every terrain's tile takes one size"};
}

}  // namespace

int maskTerrain(const JobSpec& job, int level)
{
    // The nearest terrain at or below this one that has its own; terrain 2 always does.
    int owner = std::max(level, 1);
    while (owner >= 2 && !job.upperTerrains[static_cast<std::size_t>(owner - 2)].ownMasks) --owner;
    return owner;
}

JobSpec levelJob(const JobSpec& job, int level)
{
    JobSpec two = job;
    two.upperTerrains.clear();
    // Variant 0's level: each list's first item is in the job's own fields already.
    two.variants = {.count = 1, .seed = job.variants.seed};
    // One frame, frames.frame, of the strips of its two terrains and its masks.
    const int bottom = std::max(level, 1) - 1;
    two.frames = {.count = 1,
                  .durationsMs = {},
                  .tileStrips = {tileStrip(job, bottom), tileStrip(job, bottom + 1)},
                  .maskStrips = {1, maskStrip(job, maskTerrain(job, level))},
                  .frame = job.frames.frame};
    if (level <= 1) return two;
    two.tileAPath = tileOf(job, level - 1);
    two.tileBPath = tileOf(job, level);
    two.terrainAName = nameOf(job, level - 1);
    two.terrainBName = nameOf(job, level);
    two.imageOrigins[0] = tileOrigin(job, level - 1);
    two.imageOrigins[1] = tileOrigin(job, level);
    two.bottomTileOrigin = job.imageOrigins[0];
    const int owner = maskTerrain(job, level);
    if (owner >= 2) {
        const UpperTerrain& upper = job.upperTerrains[static_cast<std::size_t>(owner - 2)];
        two.maskPath = upper.maskPath;
        two.generatedMasks = upper.generatedMasks;
        std::copy(upper.imageOrigins.begin() + 1, upper.imageOrigins.end(), two.imageOrigins.begin() + 2);
    }
    return two;
}

std::vector<std::string> levelWarnings(const std::vector<const Sources*>& sources)
{
    std::vector<std::string> warnings;
    for (const Sources* level : sources)
        for (const std::string& warning : level->warnings)
            if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(warning);
    return warnings;
}

std::vector<VariantLevel> variantLevels(const JobSpec& job)
{
    std::vector<VariantLevel> all;
    const int terrains = terrainCount(job), variants = std::max(job.variants.count, 1), frames = std::max(job.frames.count, 1);
    std::map<std::vector<std::string>, std::size_t> first;  // what a level reads, and its first entry
    for (int v = 0; v < variants; ++v) {
        const JobSpec variant = variantJob(job, v);
        for (int f = 0; f < frames; ++f) {
            const JobSpec frame = frames > 1 ? frameJob(variant, f) : variant;
            for (int k = 1; k < terrains; ++k) {
                std::vector<std::string> items = levelItems(job, k, v, f);
                items.push_back(std::to_string(k));
                const auto [at, added] = first.emplace(std::move(items), all.size());
                all.push_back({levelJob(frame, k), at->second});
            }
        }
    }
    return all;
}

std::vector<std::string> imagesOfSeveralLevels(const JobSpec& job)
{
    std::map<std::string, int> readers;
    const std::vector<VariantLevel> levels = variantLevels(job);
    for (std::size_t n = 0; n < levels.size(); ++n) {
        if (levels[n].sameAs != n) continue;
        std::vector<std::string> paths = sourcePaths(levels[n].job);
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        for (const std::string& path : paths) ++readers[path];
    }
    std::vector<std::string> several;
    for (const auto& [path, count] : readers)
        if (count > 1) several.push_back(path);
    return several;
}

std::string tileASizeFault(const JobSpec& level, int W, int H, SharedImages& decoded, int threads)
{
    decodeSharedImages({level.tileAPath}, decoded, threads);
    const std::optional<Sprite>& tile = decoded[level.tileAPath].sprite;
    // A strip's frames each have the size.
    const int strip = tileStrip(level, 0);
    if (!tile || (tile->width == W * strip && tile->height == H)) return "";
    const ImageOrigin& origin = level.imageOrigins[0];
    const std::string named = origin.at.empty() ? "tile '" + level.tileAPath + "'" : origin.at + ": '" + origin.written + "'";
    const std::string size = strip > 1 ? std::to_string(strip) + " frames of " + std::to_string(W) + " x " + std::to_string(H)
                                       : std::to_string(W) + " x " + std::to_string(H);
    return named + " is " + std::to_string(tile->width) + " x " + std::to_string(tile->height) + ", not " + size +
           " as terrain 1's tile: every terrain's tile takes one size";
}

Result<TerrainLevels> levelsOf(const JobSpec& job, const std::vector<const Sources*>& sources, LevelOptions options)
{
    TerrainLevels levels{terrainCount(job), sources.front()->W, sources.front()->H, {}};
    const std::vector<VariantLevel> jobs = variantLevels(job);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const Sources& s = *sources[k];
        if (s.W != levels.W || s.H != levels.H) {
            // The level's tile A, which its sources' size is (a variant's own file of terrain 1 too).
            const int terrain = static_cast<int>(k % static_cast<std::size_t>(levels.terrains - 1));
            return otherSizeFailure(jobs[k].job, terrain, s.W, s.H, levels.W, levels.H);
        }
        Result<TileBands> bands = prepareTileBands(jobs[k].job, s, options.withAlpha);
        if (!bands) return bands.failure();
        levels.bands.push_back(std::move(*bands));
    }
    // Sources of variant 0's frame 0 alone make a set of that one cell each key.
    levels.set = jobSet(sources.size() == jobs.size() ? job : frameJob(variantJob(job, 0), 0), levels.W, levels.H);
    const std::size_t cellPixels = static_cast<std::size_t>(levels.W) * static_cast<std::size_t>(levels.H);
    const std::size_t all = levels.bands.size() * kAtlasCells * cellPixels;
    // A set of one level is that level's cells: nothing to make. The bound keeps the pixels and
    // their runs (at most one x pair for every two pixels, and a row's first run) well inside it;
    // a run's x must fit its 16 bits.
    if (options.cellsAhead && levels.terrains > 2 && all * 2 * sizeof(std::uint32_t) <= kMostLevelCellBytes &&
        levels.W <= std::numeric_limits<std::uint16_t>::max()) {
        levels.cells = std::make_shared<LevelCellsOnce>();
    }
    return levels;
}

Result<LoadedLevels> loadLevels(const JobSpec& job, bool withAlpha, int threads, SourceImages images, const LevelRefusal& refuse)
{
    LoadedLevels loaded;
    std::vector<const Sources*> pointers;
    SharedImages decoded;
    const std::vector<std::string> several = imagesOfSeveralLevels(job);
    const std::vector<VariantLevel> jobs = variantLevels(job);
    for (std::size_t n = 0; n < jobs.size(); ++n) {
        if (jobs[n].sameAs != n) {
            pointers.push_back(pointers[jobs[n].sameAs]);
            continue;
        }
        const JobSpec& level = jobs[n].job;
        std::vector<std::string> shared = sourcePaths(level);
        std::erase_if(shared, [&several](const std::string& path) { return !std::binary_search(several.begin(), several.end(), path); });
        decodeSharedImages(shared, decoded, threads);
        if (n > 0)
            if (std::string fault = tileASizeFault(level, pointers.front()->W, pointers.front()->H, decoded, threads); !fault.empty())
                return Failure{fault};
        Result<Sources> sources = loadSources(level, threads, images, decoded);
        if (!sources) return sources.failure();
        // A tile decoded only to look at its size is not kept for the levels after it.
        if (!std::binary_search(several.begin(), several.end(), level.tileAPath)) decoded.erase(level.tileAPath);
        if (n == 0 && refuse)
            if (std::string refused = refuse(jobSet(job, sources->W, sources->H)); !refused.empty()) return Failure{refused};
        loaded.sources.push_back(std::make_unique<Sources>(std::move(*sources)));
        pointers.push_back(loaded.sources.back().get());
    }
    Result<TerrainLevels> levels = levelsOf(job, pointers, {.withAlpha = withAlpha});
    if (!levels) return levels.failure();
    loaded.levels = std::move(*levels);
    loaded.levelSources = std::move(pointers);
    return loaded;
}

void twoTerrainCellRows(const TileBands& bands, int cell, int first, int count, std::uint32_t* to, std::uint32_t* origins)
{
    const Sources& s = *bands.sources;
    const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(s.W);
    if (cell < kTileACell) {
        tileBandRows(bands, static_cast<std::size_t>(cell), first, count, to);
        if (origins) tileOriginRows(bands, static_cast<std::size_t>(cell), first, count, origins);
    } else if (cell == kTileACell || cell == kTileBCell) {
        const bool a = cell == kTileACell;
        baseTileRows(a ? s.gridA : s.gridB, a ? s.thereA : s.thereB, bands.withAlpha, first, count, to);
        if (origins) std::fill_n(origins, n, a ? kPixelFromA : kPixelFromB);
    } else {
        diagonalRows(bands, cell - kFirstDiagonalCell, first, count, to, origins);
    }
}

const LevelCells* levelCells(const TerrainLevels& levels, int threads)
{
    if (!levels.cells) return nullptr;
    LevelCellsOnce& once = *levels.cells;
    std::call_once(once.once, [&] {
        try {
            once.cells = std::make_unique<const LevelCells>(makeLevelCells(levels.bands, levels.W, levels.H, threads));
        } catch (const std::bad_alloc&) {
            // Made row by row as they are needed instead.
        }
    });
    return once.cells.get();
}

void layeredCellRows(const TerrainLevels& levels, int cell, int first, int count, std::uint32_t* to, std::size_t stride)
{
    const int N = levels.terrains;
    const CellKey key = cellKey(levels.set, cell);
    const CellCorners c = key.corners;
    const int twoTerrainCell = N == 2 ? atlasCellOfCorners(2, c) : 0;
    // The levels of the cell's variant and frame.
    const std::size_t firstLevel = (static_cast<std::size_t>(key.variant) * static_cast<std::size_t>(levels.set.frames) +
                                    static_cast<std::size_t>(key.frame)) * static_cast<std::size_t>(N - 1);
    const TileBands* const bands = levels.bands.data() + firstLevel;
    const std::size_t width = static_cast<std::size_t>(levels.W);
    if (stride == 0) stride = width;
    // A set of one level is that level's cells: nothing lies over them.
    if (N == 2) {
        if (stride == width) {
            twoTerrainCellRows(*bands, twoTerrainCell, first, count, to);
            return;
        }
        // Kept from call to call: a band of a big tile's rows is worth no fresh pages each time.
        thread_local std::vector<std::uint32_t> made;
        made.resize(static_cast<std::size_t>(count) * width);
        twoTerrainCellRows(*bands, twoTerrainCell, first, count, made.data());
        for (int j = 0; j < count; ++j)
            std::copy_n(made.data() + static_cast<std::size_t>(j) * width, width, to + static_cast<std::size_t>(j) * stride);
        return;
    }
    if (const LevelCells* cells = levelCells(levels)) {
        rowsFromLevelCells(levels, *cells, c, firstLevel, first, count, to, stride);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(count) * width;
    std::vector<std::uint8_t> found(n, 0);
    std::vector<std::uint32_t> made(n), madeOrigins(n), picked(stride == width ? 0 : n);
    std::uint32_t* const into = stride == width ? to : picked.data();
    std::size_t left = n;
    // From the top level down: a pixel is the first level's that took it from its tile B, or
    // empty where that level's masks are black; level 1's tile A is the bottom terrain.
    for (int k = N - 1; k >= 1 && left > 0; --k) {
        const CellCorners over{c.topLeft >= k, c.topRight >= k, c.bottomRight >= k, c.bottomLeft >= k};
        // A level with no corner at or above it takes every pixel from its tile A.
        if (k > 1 && !(over.topLeft || over.topRight || over.bottomRight || over.bottomLeft)) continue;
        twoTerrainCellRows(bands[k - 1], atlasCellOfCorners(2, over), first, count, made.data(),
                           madeOrigins.data());
        for (std::size_t i = 0; i < n; ++i) {
            if (found[i]) continue;
            const std::uint32_t origin = madeOrigins[i];
            if (origin == kPixelFromA && k > 1) continue;
            into[i] = origin == kPixelFromB || origin == kPixelFromA ? made[i] : 0;
            found[i] = 1;
            --left;
        }
    }
    if (into != to)
        for (int j = 0; j < count; ++j)
            std::copy_n(into + static_cast<std::size_t>(j) * width, width, to + static_cast<std::size_t>(j) * stride);
}
