#include "synth/loaded_job.h"

#include <algorithm>

#include "platform/work_threads.h"
#include "synth/corner_cells.h"
#include "synth/corner_map.h"
#include "synth/seam_check.h"
#include "synth/terrain_levels.h"

namespace {

// The cells the loaded job holds besides the twelve tiles and tiles A and B, made from its
// levels on up to `threads` threads.
Result<std::vector<Sprite>> cornerCellsOf(const LoadedJob& loaded, int threads)
{
    const int N = terrainCount(loaded.job);
    std::vector<const Sources*> sources = {&loaded.sources};
    for (const Sources& upper : loaded.upperSources) sources.push_back(&upper);
    const Result<TerrainLevels> levels = levelsOf(loaded.job, sources, false);
    if (!levels) return levels.failure();
    const int first = N == 2 ? kFirstDiagonalCell : 0, count = N == 2 ? kAtlasCells - kFirstDiagonalCell : atlasCellCount(N);
    std::vector<Sprite> cells(static_cast<std::size_t>(count));
    for (Sprite& cell : cells) {
        std::optional<Sprite> made = CreateSprite(levels->W, levels->H);
        if (!made) return Failure{"not enough memory for the atlas cells."};
        cell = std::move(*made);
    }
    runInParallel(cells.size(), threads, [&](std::size_t n) {
        layeredCellRows(*levels, first + static_cast<int>(n), 0, levels->H, cells[n].pixels.data());
    });
    return cells;
}

}  // namespace

Result<LoadedJob> loadJob(const JobSpec& job, int threads)
{
    return loadJob(job, threads, SharedImages{});
}

Result<LoadedJob> loadJob(const JobSpec& job, int threads, SharedImages decoded)
{
    const JobSpec bottom = levelJob(job, 1);
    // Each image decoded once, however many levels use it.
    if (terrainCount(job) > 2) decodeSharedImages(sourcePaths(job), decoded, threads);
    Result<Sources> sources = loadSources(bottom, threads, SourceImages::kept, decoded);
    if (!sources) return sources.failure();
    Result<TransitionSet> tiles = buildTransitionSet(bottom, *sources, threads);
    if (!tiles) return tiles.failure();
    LoadedJob loaded{job, std::move(*sources), std::move(*tiles)};
    for (int k = 2; k < terrainCount(job); ++k) {
        Result<Sources> upper = loadSources(levelJob(job, k), threads, SourceImages::kept, decoded);
        if (!upper) return upper.failure();
        for (std::string& warning : upper->warnings)
            if (std::find(loaded.sources.warnings.begin(), loaded.sources.warnings.end(), warning) == loaded.sources.warnings.end())
                loaded.sources.warnings.push_back(std::move(warning));
        upper->warnings.clear();
        loaded.upperSources.push_back(std::move(*upper));
    }
    Result<std::vector<Sprite>> cells = cornerCellsOf(loaded, threads);
    if (!cells) return cells.failure();
    loaded.cornerCells = std::move(*cells);
    return loaded;
}

const Sprite* cellSprite(const LoadedJob& loaded, int atlasCell)
{
    const int N = terrainCount(loaded.job);
    if (atlasCell < 0 || atlasCell >= (N == 2 ? kAtlasCells : atlasCellCount(N))) return nullptr;
    if (N > 2) return static_cast<std::size_t>(atlasCell) < loaded.cornerCells.size() ? &loaded.cornerCells[static_cast<std::size_t>(atlasCell)] : nullptr;
    if (atlasCell < 12) return &loaded.tiles[static_cast<std::size_t>(atlasCell)];
    if (atlasCell == kTileACell) return &loaded.sources.tileA;
    if (atlasCell == kTileBCell) return &loaded.sources.tileB;
    const std::size_t diagonal = static_cast<std::size_t>(atlasCell - kFirstDiagonalCell);
    return diagonal < loaded.cornerCells.size() ? &loaded.cornerCells[diagonal] : nullptr;
}

std::string loadedSeamWarning(const LoadedJob& loaded, int threads)
{
    std::vector<const Sources*> sources = {&loaded.sources};
    for (const Sources& upper : loaded.upperSources) sources.push_back(&upper);
    return checkWarning(loaded.job, sources, threads);
}
