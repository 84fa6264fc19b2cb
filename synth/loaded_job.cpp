#include "synth/loaded_job.h"

Result<LoadedJob> loadJob(const JobSpec& job, int threads)
{
    Result<Sources> sources = loadSources(job, threads);
    if (!sources) return sources.failure();
    Result<TransitionSet> tiles = buildTransitionSet(job, *sources, threads);
    if (!tiles) return tiles.failure();
    return LoadedJob{job, std::move(*sources), std::move(*tiles)};
}

const Sprite* cellSprite(const LoadedJob& loaded, int atlasCell)
{
    if (atlasCell >= 0 && atlasCell < 12) return &loaded.tiles[static_cast<std::size_t>(atlasCell)];
    if (atlasCell == 12) return &loaded.sources.tileA;
    if (atlasCell == 13) return &loaded.sources.tileB;
    return nullptr;
}
