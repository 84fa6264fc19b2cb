// The desktop backend for tests: the dialog answers from the test, message boxes are recorded,
// key snapshots and window events come from a script, presented frames are kept, nobody sleeps.
#include "tests/support/scripted_desktop.h"

#include <cstdio>

#include "image/drawing_area.h"
#include "desktop/backend_stage.h"
#include "desktop/key_latches.h"

namespace {

// All that the backend remembers between calls: what the test has set up (dialog answer, frames,
// callback), what the current frame sees (event, keys, mouse, client size) and what was recorded.
// The initial values are the state of a fresh backend, since reset() assigns a new Script.
struct Script {
    BackendStage stage = BackendStage::fresh;
    std::string jobDialogAnswer;
    FileDialogSettings dialogSeen;
    std::vector<scripted::FrameInput> frames;
    std::size_t nextFrame = 0;
    WindowEvent currentEvent = WindowEvent::none;
    KeyLatches keys;
    MouseSnapshot mouse;
    ClientSize clientSize;
    std::vector<scripted::Message> messages;
    std::vector<Picture> presented;
    std::size_t presentedCount = 0;
    std::vector<std::int64_t> presentedTimes;
    std::size_t keepLimit = 8;
    scripted::WindowRecord window;
    std::vector<std::string> titles;
    std::int64_t now = 1000;
    std::size_t snapshots = 0;
    void (*onMessage)(const scripted::Message&) = nullptr;
};

// The one Script, made on first use and shared by the test's controls and the desktop functions.
// It is never replaced as an object, so references handed out by the accessors show later changes
// too.
Script& script()
{
    static Script state;
    return state;
}

}  // namespace

namespace scripted {

// This also drops the queued frames, the dialog answer and the callback and sets the clock back to
// 1000, so a test calls it before its own setup.
void reset() { script() = Script{}; }
void answerJobDialog(const std::string& path) { script().jobDialogAnswer = path; }
const FileDialogSettings& jobDialogSettingsSeen() { return script().dialogSeen; }
void queueFrames(const std::vector<FrameInput>& frames)
{
    // The new frames replace the old ones, even those not yet used, and start from the first.
    script().frames = frames;
    script().nextFrame = 0;
}
const std::vector<Message>& messages() { return script().messages; }
void setFrameKeepLimit(std::size_t keepLimit) { script().keepLimit = keepLimit; }
const std::vector<Picture>& presentedFrames() { return script().presented; }
std::size_t frameCount() { return script().presentedCount; }
const std::vector<std::int64_t>& presentedTimes() { return script().presentedTimes; }
const WindowRecord& window() { return script().window; }
const std::vector<std::string>& titlesSet() { return script().titles; }
std::int64_t now() { return script().now; }
std::size_t snapshotCount() { return script().snapshots; }
void onMessage(void (*callback)(const Message&)) { script().onMessage = callback; }

}  // namespace scripted

bool StartDesktop()
{
    noteStart(script().stage, "scripted desktop");
    return true;
}

void StopDesktop()
{
    noteStop(script().stage, "scripted desktop");
}

std::string ChooseJobFile(const FileDialogSettings& settings)
{
    script().dialogSeen = settings;
    return script().jobDialogAnswer;
}

void ShowMessageBox(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    script().messages.push_back({title, text});
    // The message is recorded before the callback runs, so messages() already holds it then.
    if (script().onMessage) script().onMessage(script().messages.back());
}

WindowHandle CreateMainWindow(int x, int y, int innerWidth, int innerHeight, const std::string& title,
                              std::uint32_t style)
{
    script().window = {true, x, y, innerWidth, innerHeight, title, style};
    script().clientSize = {innerWidth, innerHeight};
    std::fprintf(stderr, "[window] %s\n", title.c_str());  // death tests see it was opened
    return 1;
}

void CloseMainWindow() {}

void SetWindowTitle(const std::string& title)
{
    script().window.title = title;
    // Only later titles are listed here; the one given at creation goes into the window record
    // alone.
    script().titles.push_back(title);
}

WindowEvent NextWindowEvent()
{
    // Reading does not use the event up: it stays the same until the next SnapshotKeys, and is
    // none before the first.
    return script().currentEvent;
}

void PresentDrawingArea(const DrawingArea& area)
{
    Script& s = script();
    // With the default limit of 8, ten presentations keep the first eight pictures, while the
    // count and the times reach ten.
    if (s.presented.size() < s.keepLimit) s.presented.push_back(CaptureDrawingArea(area));
    ++s.presentedCount;
    s.presentedTimes.push_back(s.now);
}

void WaitForEvents(int milliseconds)
{
    // The wait returns at once and only moves the clock: 16 milliseconds at 1000 make it 1016.
    script().now += milliseconds;
}

std::int64_t NowMilliseconds()
{
    return script().now;
}

bool StartKeyboard()
{
    script().keys = KeyLatches{};
    return true;
}

void SnapshotKeys()
{
    Script& s = script();
    ++s.snapshots;
    // Past the script's end no key is down, the mouse keeps its place with all else at its
    // defaults, and the window asks to close, at this and every further snapshot.
    if (s.nextFrame >= s.frames.size()) {
        takeKeySnapshot(s.keys, {});
        s.mouse = MouseSnapshot{.x = s.mouse.x, .y = s.mouse.y};
        s.currentEvent = WindowEvent::close;
        return;
    }
    const scripted::FrameInput& frame = s.frames[s.nextFrame++];
    // It runs before the rest of the frame is applied. frame refers into s.frames, so the callback
    // must not queue other frames or reset the script.
    if (frame.beforeFrame) frame.beforeFrame();
    s.currentEvent = frame.windowEvent;
    if (frame.clientSize.width > 0 && frame.clientSize.height > 0) s.clientSize = frame.clientSize;
    // An inactive window still gets the mouse position, but nothing else of the mouse's state.
    s.mouse = frame.active ? frame.mouse : MouseSnapshot{.x = frame.mouse.x, .y = frame.mouse.y};
    if (!frame.active) {
        // The keys are marked as having no snapshot, which is not the same as a snapshot with
        // every key up; keysDown is ignored.
        s.keys.haveSnapshot = false;
        return;
    }
    KeyStates downNow{};
    // Only the low eight bits of a code count, so 0x11C marks entry 0x1C.
    for (int code : frame.keysDown) downNow[static_cast<std::size_t>(code) & 0xFF] = true;
    takeKeySnapshot(s.keys, downNow);
}

bool KeyWentUp(int scanCode)
{
    return keyWentUp(script().keys, scanCode);
}

bool CtrlDownAtPress(int scanCode)
{
    return ctrlDownAtPress(script().keys, scanCode);
}

bool KeyIsDown(int scanCode)
{
    return keyIsDown(script().keys, scanCode);
}

const MouseSnapshot& MouseState()
{
    return script().mouse;
}

ClientSize WindowClientSize()
{
    return script().clientSize;
}

void StopKeyboard() {}
