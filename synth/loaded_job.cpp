/*
 * Turns a job into its loaded form: sources for each distinct level, the set of cells, and the
 * cells' pictures. Level 1 is loaded first because its size shapes the set, which can be refused
 * before the other levels are read. Levels that read the same images are stored once, and
 * allLevelSources rebuilds the full list from levelSameAs for the warnings, the cells and the seam
 * check. Cells left without a picture of their own are resolved later by cellSprite.
 */
#include "synth/loaded_job.h"

#include <algorithm>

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
        // Tile n of the transition set belongs in the set's cell twelve->cells[n], so both must
        // keep the same order.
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
        // A frame of a cell that does not move is its frame 0's picture (cellSprite).
        if (made[n] || (!isWritten(loaded.set, static_cast<int>(n)) && cellKey(loaded.set, static_cast<int>(n)).frame > 0)) continue;
        // Sprites are allocated here, one after another, so that a failure can simply return and
        // each parallel task below writes only into its own cell's pixels.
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

Result<LoadedJob> loadJob(const JobSpec& job, int threads, SharedImages decoded, const LevelRefusal& refuse)
{
    // Each image decoded once, however many levels use it.
    const std::vector<std::string> several = imagesOfSeveralLevels(job);
    decodeSharedImages(several, decoded, threads);
    Result<Sources> sources = loadSources(levelJob(job, 1), threads, SourceImages::kept, decoded);
    if (!sources) return sources.failure();
    TerrainSet set = jobSet(job, sources->W, sources->H);
    if (refuse)
        if (std::string refused = refuse(set); !refused.empty()) return Failure{refused};
    LoadedJob loaded{job, std::move(*sources)};
    const std::vector<VariantLevel> levels = variantLevels(job);
    // With three terrains this is 2: entry 1 (variant 0's level 2) goes to upperSources, and
    // entries from 2 on go to variantSources.
    const std::size_t perVariant = static_cast<std::size_t>(terrainCount(job) - 1);
    for (const VariantLevel& level : levels) loaded.levelSameAs.push_back(level.sameAs);
    // Entry 0 is level 1, already loaded above.
    for (std::size_t n = 1; n < levels.size(); ++n) {
        if (levels[n].sameAs != n) continue;
        if (std::string fault = tileASizeFault(levels[n].job, loaded.sources.W, loaded.sources.H, decoded, threads); !fault.empty())
            return Failure{fault};
        Result<Sources> more = loadSources(levels[n].job, threads, SourceImages::kept, decoded);
        if (!more) return more.failure();
        // A tile decoded only to look at its size is not kept for the levels after it.
        if (!std::binary_search(several.begin(), several.end(), levels[n].job.tileAPath)) decoded.erase(levels[n].job.tileAPath);
        (n < perVariant ? loaded.upperSources : loaded.variantSources).push_back(std::move(*more));
    }
    // The preview shows level 1's warnings: every level's, each once, go there.
    loaded.sources.warnings = levelWarnings(allLevelSources(loaded));
    // Cleared only after levelWarnings has read them, or they would be lost.
    for (Sources& upper : loaded.upperSources) upper.warnings.clear();
    for (Sources& more : loaded.variantSources) more.warnings.clear();
    // cellsOf reads the set from `loaded`, so it must be in place first.
    loaded.set = std::move(set);
    Result<std::vector<Sprite>> cells = cellsOf(loaded, threads);
    if (!cells) return cells.failure();
    loaded.cells = std::move(*cells);
    return loaded;
}

std::vector<const Sources*> allLevelSources(const LoadedJob& loaded)
{
    // The pointers point into `loaded`, so they hold only while it stays in place and its source
    // vectors do not change.
    std::vector<const Sources*> sources = {&loaded.sources};
    for (const Sources& upper : loaded.upperSources) sources.push_back(&upper);
    std::size_t next = 0;
    // A repeated level points back to an earlier entry; a new one takes the next of
    // variantSources, in the order loadJob stored them. With one upper level and levelSameAs {0,
    // 1, 0, 3}, entry 2 reuses level 1's sources and entry 3 takes variantSources[0].
    for (std::size_t n = sources.size(); n < loaded.levelSameAs.size(); ++n) {
        const std::size_t same = loaded.levelSameAs[n];
        sources.push_back(same != n ? sources[same] : &loaded.variantSources[next++]);
    }
    return sources;
}

const Sources& levelSources(const LoadedJob& loaded, int level)
{
    // Level 2 is upperSources[0]; the caller must not ask for a level above the job's last.
    return level <= 1 ? loaded.sources : loaded.upperSources[static_cast<std::size_t>(level - 2)];
}

const Sprite* cellSprite(const LoadedJob& loaded, int cell)
{
    if (cell < 0 || static_cast<std::size_t>(cell) >= loaded.cells.size()) return nullptr;
    const Sprite& own = loaded.cells[static_cast<std::size_t>(cell)];
    // An empty sprite marks a cell that cellsOf skipped, so the picture comes from the cell that
    // sameAs names.
    if (SpriteExists(own) || loaded.set.sameAs.empty()) return &own;
    return &loaded.cells[static_cast<std::size_t>(loaded.set.sameAs[static_cast<std::size_t>(cell)])];
}

std::string loadedSeamWarning(const LoadedJob& loaded, int threads)
{
    return checkWarning(loaded.job, allLevelSources(loaded), threads);
}
