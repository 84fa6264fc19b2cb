#pragma once
#include <vector>

#include "platform/result.h"
#include "synth/job.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

// A job with everything made from it: what the preview shows and the export writes.
struct LoadedJob {
    JobSpec job;
    Sources sources;
    TransitionSet tiles;
    // Atlas cells besides the twelve tiles and tiles A and B, for the painted map: none yet.
    std::vector<Sprite> cornerCells{};
};

// The picture of an atlas cell of the job's set (synth/corner_map.h): with two terrains cells 0
// to 11 are the twelve tiles, 12 and 13 tiles A and B; nullptr for a cell the job does not hold.
const Sprite* cellSprite(const LoadedJob& loaded, int atlasCell);

// Loads the job's sources and builds its twelve tiles (on up to `threads` threads); the first
// failure's message otherwise.
Result<LoadedJob> loadJob(const JobSpec& job, int threads = 1);
