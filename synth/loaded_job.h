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
    TransitionSet tiles;  // level 1's twelve tiles
    // Levels 2 to N - 1 of a job of N terrains (synth/terrain_levels.h): their sources, kept as
    // sprites; `sources` is level 1's.
    std::vector<Sources> upperSources{};
    // Two terrains: atlas cells 14 and 15, the diagonals. More: every one of the N^4 cells.
    std::vector<Sprite> cornerCells{};
};

// The picture of an atlas cell of the job's set (synth/corner_map.h): with two terrains cells 0
// to 11 are the twelve tiles, 12 and 13 tiles A and B, 14 and 15 the diagonals; with more,
// cornerCells; nullptr for a cell the job does not hold.
const Sprite* cellSprite(const LoadedJob& loaded, int atlasCell);

// Loads the job's sources and builds its twelve tiles and corner cells (on up to `threads`
// threads); the first failure's message otherwise. A job of more than two terrains loads every
// level.
Result<LoadedJob> loadJob(const JobSpec& job, int threads = 1);

// loadJob taking each image that `decoded` holds from there instead of its file (tests build
// their images in memory so).
Result<LoadedJob> loadJob(const JobSpec& job, int threads, SharedImages decoded);

// The check of the loaded job's set (checkWarning): its seams and the tile's shape.
std::string loadedSeamWarning(const LoadedJob& loaded, int threads = 1);
