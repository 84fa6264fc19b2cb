#pragma once
// Control of the scripted desktop backend that tests link instead of SDL2 + GTK.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "image/colour.h"

namespace scripted {

// What one frame sees: the keys down in its snapshot, whether the window is active, the mouse
// as its snapshot gives it, the client size from this frame on (0 x 0: as it was), and the
// window event that NextWindowEvent answers in that frame. beforeFrame, when set, runs as the
// frame takes its snapshot (to change files between two frames, say).
struct FrameInput {
    std::set<int> keysDown;
    bool active = true;
    WindowEvent windowEvent = WindowEvent::none;
    MouseSnapshot mouse = {};
    ClientSize clientSize = {};
    std::function<void()> beforeFrame = {};
};

struct Message {
    std::string title;
    std::string text;
};

struct WindowRecord {
    bool created = false;
    int x = 0, y = 0, innerWidth = 0, innerHeight = 0;
    std::string title;
    std::uint32_t style = 0;
};

// Back to a fresh backend, not yet started: no script, no records.
void reset();

// The job dialog answers this path ("" is a cancel).
void answerJobDialog(const std::string& path);
const FileDialogSettings& jobDialogSettingsSeen();

// Frames to feed, one per SnapshotKeys. When they run out, NextWindowEvent answers a close
// request, so a frame loop under test always ends.
void queueFrames(const std::vector<FrameInput>& frames);

// Every message box shown, in order (each is also printed to standard error).
const std::vector<Message>& messages();

// Presented frames, the first keepLimit of them (default 8); frameCount() counts all.
void setFrameKeepLimit(std::size_t keepLimit);
const std::vector<Picture>& presentedFrames();
std::size_t frameCount();
// The clock's time at each presentation (all of them).
const std::vector<std::int64_t>& presentedTimes();

const WindowRecord& window();

// Frames run so far: every SnapshotKeys, whether or not the frame presented a picture.
std::size_t snapshotCount();

// Every title the window was given after it was made, in order.
const std::vector<std::string>& titlesSet();

// The clock NowMilliseconds answers: it starts at 1000 and moves only by the waits of
// WaitForEvents, so a run under test takes no time and always the same.
std::int64_t now();

// Called by the message box with each message, e.g. to look at the disk while it is open.
void onMessage(void (*callback)(const Message&));

}  // namespace scripted
