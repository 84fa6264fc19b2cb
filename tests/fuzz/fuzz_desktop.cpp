/*
 * Stands in for the desktop with stubs that answer at once: no job file is chosen, no event or key
 * arrives, and sleeping takes no time. StopDesktop alone does not return: its exception unwinds
 * the run, so whoever starts a run has to catch RunEnded.
 */
#include "tests/fuzz/fuzz_desktop.h"

#include <cstdlib>
#include <string>

#include "platform/desktop.h"

void StartDesktop() {}

void StopDesktop()
{
    throw RunEnded{};
}

int ExitStatus() { return 0; }
std::string ChooseJobFile(const FileDialogSettings&) { return ""; }
void ShowMessageBox(const std::string&, const std::string&) {}
WindowHandle CreateMainWindow(int, int, int, int, const std::string&, std::uint32_t) { return 1; }
void CloseMainWindow() {}
int NextWindowEvent() { return 0; }
void PresentDrawingArea() {}
bool StartKeyboard() { return true; }
void SnapshotKeys() {}
bool KeyWentUp(int) { return false; }
void StopKeyboard() {}
void SleepMilliseconds(int) {}

const std::string& fuzzFolder()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/quiltforge-fuzz-XXXXXX";
        // mkdtemp writes the unique ending over the Xs, in the string itself.
        if (!mkdtemp(name.data())) std::abort();
        return name;
    }();
    return path;
}
