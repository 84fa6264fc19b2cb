#include "synth/loaded_job.h"

#include "platform/work_threads.h"
#include "synth/seam_check.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_variants.h"

namespace {

// Every cell of the loaded job's set, on up to `threads` threads: the cells of the twelve tiles
// (where the set has them) composed whole, as buildTransitionSet makes them fastest; the others
// made from the levels' rows.
Result<std::vector<Sprite>> cellsOf(const LoadedJob& loaded, int threads)
{
    std::vector<Sprite> cells(static_cast<std::size_t>(cellCount(loaded.set)));
    std::vector<bool> made(cells.size(), false);
    if (const std::optional<TwelveTiles> twelve = twelveTiles(loaded.set)) {
        Result<TransitionSet> tiles = buildTransitionSet(loaded.job, loaded.sources, threads);
        if (!tiles) return tiles.failure();
        for (std::size_t n = 0; n < twelve->cells.size(); ++n) {
            const auto cell = static_cast<std::size_t>(twelve->cells[n]);
            cells[cell] = std::move((*tiles)[n]);
            made[cell] = true;
        }
    }
    const Result<TerrainLevels> levels = levelsOf(loaded.job, allLevelSources(loaded));
    if (!levels) return levels.failure();
    std::vector<std::size_t> rest;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        if (made[n]) continue;
        std::optional<Sprite> sprite = CreateSprite(levels->W, levels->H);
        if (!sprite) return Failure{"not enough memory for the atlas cells."};
        cells[n] = std::move(*sprite);
        rest.push_back(n);
    }
    const SetBands bands{loaded.set, &*levels};
    runInParallel(rest.size(), threads, [&](std::size_t k) {
        cellRows(bands, static_cast<int>(rest[k]), 0, levels->H, cells[rest[k]].pixels.data());
    });
    return cells;
}

}  // namespace

Result<LoadedJob> loadJob(const JobSpec& job, int threads, SharedImages decoded)
{
    // Each image decoded once, however many levels use it.
    decodeSharedImages(imagesOfSeveralLevels(job), decoded, threads);
    Result<Sources> sources = loadSources(levelJob(job, 1), threads, SourceImages::kept, decoded);
    if (!sources) return sources.failure();
    LoadedJob loaded{job, std::move(*sources)};
    const std::vector<VariantLevel> levels = variantLevels(job);
    const std::size_t perVariant = static_cast<std::size_t>(terrainCount(job) - 1);
    for (std::size_t n = 1; n < levels.size(); ++n) {
        if (levels[n].sameAs != n) continue;
        Result<Sources> more = loadSources(levels[n].job, threads, SourceImages::kept, decoded);
        if (!more) return variantLevelFailure(levels[n], loaded.sources.W, loaded.sources.H, decoded, more.failure());
        (n < perVariant ? loaded.upperSources : loaded.variantSources).push_back(std::move(*more));
    }
    // The preview shows level 1's warnings: every level's, each once, go there.
    loaded.sources.warnings = levelWarnings(allLevelSources(loaded));
    for (Sources& upper : loaded.upperSources) upper.warnings.clear();
    for (Sources& more : loaded.variantSources) more.warnings.clear();
    loaded.set = jobSet(job, loaded.sources.W, loaded.sources.H);
    Result<std::vector<Sprite>> cells = cellsOf(loaded, threads);
    if (!cells) return cells.failure();
    loaded.cells = std::move(*cells);
    return loaded;
}

std::vector<const Sources*> allLevelSources(const LoadedJob& loaded)
{
    std::vector<const Sources*> sources = {&loaded.sources};
    for (const Sources& upper : loaded.upperSources) sources.push_back(&upper);
    if (loaded.variantSources.empty() && loaded.job.variants.count <= 1) return sources;
    const std::vector<VariantLevel> levels = variantLevels(loaded.job);
    std::size_t next = 0;
    for (std::size_t n = sources.size(); n < levels.size(); ++n)
        sources.push_back(levels[n].sameAs != n ? sources[levels[n].sameAs] : &loaded.variantSources[next++]);
    return sources;
}

const Sources& levelSources(const LoadedJob& loaded, int level)
{
    return level <= 1 ? loaded.sources : loaded.upperSources[static_cast<std::size_t>(level - 2)];
}

const Sprite* cellSprite(const LoadedJob& loaded, int cell)
{
    return cell >= 0 && static_cast<std::size_t>(cell) < loaded.cells.size() ? &loaded.cells[static_cast<std::size_t>(cell)] : nullptr;
}

std::string loadedSeamWarning(const LoadedJob& loaded, int threads)
{
    return checkWarning(loaded.job, allLevelSources(loaded), threads);
}
