#pragma once
#include "platform/result.h"
#include "synth/job.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

// A job with everything made from it: what the preview shows and the export writes.
struct LoadedJob {
    JobSpec job;
    Sources sources;
    TransitionSet tiles;
};

// Loads the job's sources and builds its twelve tiles (on up to `threads` threads); the first
// failure's message otherwise.
Result<LoadedJob> loadJob(const JobSpec& job, int threads = 1);
