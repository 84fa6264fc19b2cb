#pragma once
// Where a classic job's relative paths are taken from when nothing on the command line says.
#include <string>

#include "synth/job.h"

// A classic job takes its relative paths from the current folder. A program started by a
// double-click on Windows runs in its own folder, though, where a job's images seldom are; so
// there the desktop program decides per job: when tile A's relative path names nothing from the
// current folder but names something from the job file's folder, all of the job's relative paths
// (tiles, masks and output folder) are taken from the job file's folder, as with
// --relative-to-job. A TOML job takes its paths from its own folder anyway.
#ifdef _WIN32
inline constexpr bool kClassicJobsMayTakeTheirFolder = true;
#else
inline constexpr bool kClassicJobsMayTakeTheirFolder = false;
#endif

// The rule above for the job read from jobPath, on any platform: true for a classic job whose
// tile A is found from the job file's folder and not from the current folder.
bool takesPathsFromJobFolder(const std::string& jobPath, const JobSpec& job);
