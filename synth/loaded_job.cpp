#include "synth/loaded_job.h"

Result<LoadedJob> loadJob(const JobSpec& job, int threads)
{
    Result<Sources> sources = loadSources(job, threads);
    if (!sources) return Failure{sources.error};
    Result<TransitionSet> tiles = buildTransitionSet(job, *sources, threads);
    if (!tiles) return Failure{tiles.error};
    return LoadedJob{job, std::move(*sources), std::move(*tiles)};
}
