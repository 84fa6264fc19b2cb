#include "synth/loaded_job.h"

Result<LoadedJob> loadJob(const JobSpec& job, int threads)
{
    Result<Sources> sources = loadSources(job, threads);
    if (!sources) return sources.failure();
    Result<TransitionSet> tiles = buildTransitionSet(job, *sources, threads);
    if (!tiles) return tiles.failure();
    return LoadedJob{job, std::move(*sources), std::move(*tiles)};
}
