#pragma once
// Which frame of an animated set the preview shows, and when the next one is due: the frames
// play at the set's durations (TerrainSet::frameMs); P pauses them, and while paused steps to
// the next frame; Shift+P plays them again.
#include <cstdint>
#include <string>

#include "synth/terrain_set.h"

struct Playback {
    int frame = 0;             // the frame shown, 0 to frames - 1
    bool paused = false;
    std::int64_t nextAt = 0;   // when the frame after it is due, on NowMilliseconds' clock
};

// Frame 0, playing, with the next frame due its duration from now.
Playback startPlayback(const TerrainSet& set, std::int64_t now);

// How long frame f shows: its duration from the set, at least 1 ms.
int frameDuration(const TerrainSet& set, int frame);
// What a set without durations plays each frame for: the job's default.
inline constexpr int kFallbackFrameMs = 150;

// Moves on to the next frame when it is due, unless paused or the set is still; whether the
// frame shown changed. A loop that fell behind (a box was open, a reload took long) shows the
// next frame and counts its duration from now, skipping none.
bool advanceFrame(Playback& playback, const TerrainSet& set, std::int64_t now);

// P (shift: Shift+P) on an animated set: P pauses while playing and steps to the next frame
// while paused; Shift+P plays from the frame shown, its duration from now. Whether the frame
// shown changed.
bool takePlayKey(Playback& playback, const TerrainSet& set, bool shift, std::int64_t now);

// After a reload: the frame shown modulo the new set's frames, and its duration from now; a
// still set shows frame 0 and is not paused.
void followFrames(Playback& playback, const TerrainSet& set, std::int64_t now);

// How long the loop may sleep before the next frame is due: no limit (the largest int) while
// paused or still, else 0 once it is due.
int millisecondsToNextFrame(const Playback& playback, const TerrainSet& set, std::int64_t now);

// What the window says while paused: the frame shown and what P and Shift+P do; nothing while
// playing or still.
std::string pausedMessage(const Playback& playback, const TerrainSet& set);

// What P says for a job whose set has one frame, and changes nothing.
inline constexpr const char* kNoFramesMessage = "P: this job has no frames to play";
