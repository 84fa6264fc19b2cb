#pragma once
#include <vector>

#include "platform/result.h"
#include "synth/job.h"
#include "synth/sources.h"
#include "synth/terrain_levels.h"
#include "synth/terrain_set.h"
#include "synth/transition_set.h"

// A job with everything made from it: what the preview shows and the export writes. The same
// for every number of terrains: the levels' sources, the set and every cell's pixels.
struct LoadedJob {
    JobSpec job;
    Sources sources;  // level 1's (synth/terrain_levels.h): terrain 1 over terrain 0
    // Levels 2 to N - 1 of a job of N terrains, kept as sprites.
    std::vector<Sources> upperSources{};
    // The levels of variants 1 and up that read other images or masks than every earlier
    // variant's, in variantLevels' order (synth/terrain_levels.h).
    std::vector<Sources> variantSources{};
    // For each level in variantLevels' order, the first that reads the same (VariantLevel::sameAs),
    // kept from the load so that allLevelSources need not work it out again; empty for a job of
    // one variant and frame made by hand.
    std::vector<std::size_t> levelSameAs{};
    TerrainSet set{};
    std::vector<Sprite> cells{};  // cell n of the set at n
};

// The sources of level k (1 to N - 1) of variant 0: its tile B is terrain k, its masks are
// terrain k's.
const Sources& levelSources(const LoadedJob& loaded, int level);
// Every level's sources of every variant, in variantLevels' order (variant 0's levels first,
// level k at k - 1), as levelsOf and the checks take them.
std::vector<const Sources*> allLevelSources(const LoadedJob& loaded);

// The picture of cell `cell` of the job's set (of the cell it is written as: isWritten);
// nullptr for a cell the set does not hold.
const Sprite* cellSprite(const LoadedJob& loaded, int cell);

// Loads the job's sources, every level's, and makes every cell of its set (on up to `threads`
// threads); the first failure's message otherwise. Each image that `decoded` already holds is
// taken from there instead of its file. A set that `refuse` refuses fails once level 1 is
// loaded, before the rest is (synth/terrain_levels.h).
Result<LoadedJob> loadJob(const JobSpec& job, int threads = 1, SharedImages decoded = {}, const LevelRefusal& refuse = {});

// The check of the loaded job's set (checkWarning): its seams and the tile's shape.
std::string loadedSeamWarning(const LoadedJob& loaded, int threads = 1);
