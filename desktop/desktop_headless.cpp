// The desktop part for the benchmarks that run the preview without a display: no window, no
// keyboard. Messages go to standard error, one line each with its line breaks kept.
#include <chrono>
#include <cstdio>
#include <string>

#include "desktop/backend_stage.h"
#include "desktop/desktop.h"
#include "platform/line_breaks.h"

namespace {

struct Desktop {
    BackendStage stage = BackendStage::fresh;
};

Desktop& desktop()
{
    static Desktop state;
    return state;
}

}  // namespace

bool StartDesktop()
{
    noteStart(desktop().stage, "headless desktop");
    return true;
}

void StopDesktop()
{
    noteStop(desktop().stage, "headless desktop");
}

std::string ChooseJobFile(const FileDialogSettings&)
{
    return "";
}

void ShowMessageBox(const std::string&, const std::string& text)
{
    const std::string line = "quiltforge: " + withLineFeeds(text) + "\n";
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
}

WindowHandle CreateMainWindow(int, int, int, int, const std::string&, std::uint32_t)
{
    return 1;  // the drawing area only needs a handle; nothing is shown
}

void CloseMainWindow() {}
void SetWindowTitle(const std::string&) {}
WindowEvent NextWindowEvent() { return WindowEvent::none; }
void PresentDrawingArea(const DrawingArea&) {}
void WaitForEvents(int) {}
bool StartKeyboard() { return true; }
void SnapshotKeys() {}
bool KeyWentUp(int) { return false; }
bool CtrlDownAtPress(int) { return false; }
bool KeyIsDown(int) { return false; }
ClientSize WindowClientSize() { return {}; }

const MouseSnapshot& MouseState()
{
    static const MouseSnapshot none;
    return none;
}
void StopKeyboard() {}

std::int64_t NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
