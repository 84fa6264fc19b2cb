#pragma once
// The variant seed the preview shows (JobVariants::seed): V rolls a new one, and a reload keeps
// it while the job file's own variant_seed stays as it was.
#include <cstdint>
#include <string>

#include "synth/loaded_job.h"

// The seeds V walks through: 0 to 99999, short enough to type into the job.
inline constexpr std::uint32_t kRolledSeeds = 100000;

// The seed after `seed` that V shows: each of the kRolledSeeds once before any comes again,
// in a fixed scrambled order, whatever seed (any 32-bit number) the walk starts from.
std::uint32_t rolledVariantSeed(std::uint32_t seed);

// The seed a reloaded job is shown with: the shown one (perhaps rolled) while the job file's
// variant_seed is the one it said before the reload; the file's own once the file changes it,
// so writing the rolled seed into the job, or another one, is what shows.
std::uint32_t reloadedVariantSeed(std::uint32_t shownSeed, std::uint32_t fileSeedBefore, std::uint32_t fileSeedNow);

// What the window says of the shown seed: nothing while it is the job file's own or the set
// has no variants, else the line to write into the job.
std::string variantSeedMessage(const LoadedJob& shown, std::uint32_t fileSeed);

// What V says for a job whose cells have one variant each, and changes nothing.
inline constexpr const char* kNoVariantsMessage = "V: this job has no variants to roll";
