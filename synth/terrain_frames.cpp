/*
 * Derives the frame count of a job's animated set and the single-frame job behind each of its
 * frames. Both sides read a missing, zero or negative count as one still frame, so neither a
 * remainder nor a common multiple meets zero.
 */
#include "synth/terrain_frames.h"

#include <algorithm>
#include <numeric>

namespace {

int countAt(const std::vector<int>& counts, int terrain)
{
    return terrain >= 0 && static_cast<std::size_t>(terrain) < counts.size() ? std::max(counts[static_cast<std::size_t>(terrain)], 1) : 1;
}

}  // namespace

int tileStrip(const JobSpec& job, int terrain)
{
    return countAt(job.frames.tileStrips, terrain);
}

int maskStrip(const JobSpec& job, int terrain)
{
    return countAt(job.frames.maskStrips, terrain);
}

JobSpec frameJob(const JobSpec& job, int frame)
{
    JobSpec one = job;
    // One frame of the set: its strips say which of their frames it shows.
    one.frames.count = 1;
    one.frames.durationsMs.clear();
    // Left unreduced, because strips of different lengths each need their own remainder of it.
    one.frames.frame = frame;
    // Unlike the strips, a moving border stores its remainder here: frame 7 of a 4-frame loop
    // becomes 3.
    const auto move = [frame](std::optional<GeneratedMasks>& made) {
        if (made && made->animate) made->frame = frame % std::max(made->frames, 1);
    };
    move(one.generatedMasks);
    for (UpperTerrain& upper : one.upperTerrains) move(upper.generatedMasks);
    return one;
}

int setFrameCount(const JobSpec& job)
{
    // Past kMostCountedFrames the multiple stops growing: a few dozen counts of up to 64 would
    // overflow any integer.
    long long count = 1;
    // Counts of 4, 6 and 3 give 4, 12, 12. Once past the cap the count stays there, since a common
    // multiple is never smaller than count.
    const auto take = [&count](int frames) {
        count = std::min(std::lcm(count, static_cast<long long>(std::max(frames, 1))), static_cast<long long>(kMostCountedFrames) + 1);
    };
    for (const int frames : job.frames.tileStrips) take(frames);
    for (const int frames : job.frames.maskStrips) take(frames);
    if (job.generatedMasks && job.generatedMasks->animate) take(job.generatedMasks->frames);
    for (const UpperTerrain& upper : job.upperTerrains)
        if (upper.generatedMasks && upper.generatedMasks->animate) take(upper.generatedMasks->frames);
    return static_cast<int>(count);
}
