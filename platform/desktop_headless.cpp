// The desktop part for the batch command: no display, no window, no keyboard. Error messages go
// to standard error, one line each with its line breaks kept; the run then ends with status 1.
#include <cstdio>
#include <string>

#include "platform/desktop.h"

namespace {

struct Headless {
    bool errorReported = false;
};

Headless& headless()
{
    static Headless state;
    return state;
}

}  // namespace

void StartDesktop() {}
void StopDesktop() {}

int ExitStatus()
{
    return headless().errorReported ? 1 : 0;
}

std::string ChooseJobFile(const FileDialogSettings&)
{
    return "";
}

void ShowMessageBox(const std::string& title, const std::string& text)
{
    std::string line = "quiltforge-batch: ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += text[i];
    }
    line += '\n';
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    if (title == "error") headless().errorReported = true;
}

WindowHandle CreateMainWindow(int, int, int, int, const std::string&, std::uint32_t)
{
    return 1;  // the drawing area only needs a handle; nothing is shown
}

void CloseMainWindow() {}
int NextWindowEvent() { return 0; }
void PresentDrawingArea() {}
bool StartKeyboard() { return true; }
void SnapshotKeys() {}
bool KeyWentUp(int) { return false; }
void StopKeyboard() {}
void SleepMilliseconds(int) {}
