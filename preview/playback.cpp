/*
 * Steps an animated set through its frames by the time the caller passes as now. startPlayback
 * sets the first due time, advanceFrame moves on once it is reached, and millisecondsToNextFrame
 * turns it into a sleep. While paused, nextAt goes stale unread; resuming or followFrames sets it
 * anew.
 */
#include "preview/playback.h"

#include <algorithm>
#include <limits>

namespace {

bool animated(const TerrainSet& set)
{
    return set.frames > 1;
}

int nextFrame(const Playback& playback, const TerrainSet& set)
{
    return (playback.frame + 1) % set.frames;
}

}  // namespace

int frameDuration(const TerrainSet& set, int frame)
{
    // A set should hold a duration for every frame; one that does not plays the last one it
    // holds, never a busy loop.
    const std::size_t f = static_cast<std::size_t>(frame);
    if (set.frameMs.empty()) return kFallbackFrameMs;
    return std::max(f < set.frameMs.size() ? set.frameMs[f] : set.frameMs.back(), 1);
}

Playback startPlayback(const TerrainSet& set, std::int64_t now)
{
    return {0, false, now + frameDuration(set, 0)};
}

bool advanceFrame(Playback& playback, const TerrainSet& set, std::int64_t now)
{
    if (!animated(set) || playback.paused || now < playback.nextAt) return false;
    playback.frame = nextFrame(playback, set);
    // Counted from the old due time, so small delays don't add up: due at 100 with 50 ms to show,
    // a call at 110 gives 150.
    playback.nextAt += frameDuration(set, playback.frame);
    // A call at 170 finds 150 already past and gives 220.
    if (playback.nextAt <= now) playback.nextAt = now + frameDuration(set, playback.frame);
    return true;
}

bool takePlayKey(Playback& playback, const TerrainSet& set, bool shift, std::int64_t now)
{
    if (!animated(set)) return false;
    if (shift) {
        // While already playing the due time stands, so repeated Shift+P can't hold a frame back.
        if (playback.paused) playback.nextAt = now + frameDuration(set, playback.frame);
        playback.paused = false;
        return false;
    }
    if (!playback.paused) {
        playback.paused = true;
        return false;
    }
    playback.frame = nextFrame(playback, set);
    return true;
}

void followFrames(Playback& playback, const TerrainSet& set, std::int64_t now)
{
    // Frame 5 becomes frame 1 in a set of 4 frames.
    playback.frame = animated(set) ? playback.frame % set.frames : 0;
    playback.paused = playback.paused && animated(set);
    playback.nextAt = now + frameDuration(set, playback.frame);
}

int millisecondsToNextFrame(const Playback& playback, const TerrainSet& set, std::int64_t now)
{
    if (!animated(set) || playback.paused) return std::numeric_limits<int>::max();
    // Clamped in 64 bits before the cast, so a distant due time can't overflow int.
    return static_cast<int>(std::clamp<std::int64_t>(playback.nextAt - now, 0, std::numeric_limits<int>::max()));
}

std::string pausedMessage(const Playback& playback, const TerrainSet& set)
{
    if (!animated(set) || !playback.paused) return "";
    return "paused at frame " + std::to_string(playback.frame) + " (frames 0 to " + std::to_string(set.frames - 1) +
           "): P shows the next frame, Shift+P plays";
}
