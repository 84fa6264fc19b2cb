#pragma once
// The frames of a job's set (JobFrames): how many frames each strip holds, and the job each
// frame of the set is made from.
#include "synth/job.h"

// The frames in each tile file of terrain t, and in each drawn mask of terrain t: 1 when still.
int tileStrip(const JobSpec& job, int terrain);
int maskStrip(const JobSpec& job, int terrain);

// The job of frame f of the set, a set of one frame: each strip shows its frame f mod its count,
// each moving border its frame f mod its loop's.
JobSpec frameJob(const JobSpec& job, int frame);

// The least common multiple of every strip's and moving border's frame count: the set's frames;
// kMostCountedFrames + 1 for any multiple larger than kMostCountedFrames.
inline constexpr int kMostCountedFrames = 1 << 20;
int setFrameCount(const JobSpec& job);
