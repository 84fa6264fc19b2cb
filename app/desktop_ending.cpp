/*
 * Passes the desktop program's messages and shutdown on to the desktop backend.
 */
#include "app/desktop_ending.h"

#include "desktop/desktop.h"

void showMessage(const std::string& title, const std::string& text)
{
    ShowMessageBox(title, text);
}

int endProgram(int status)
{
    CloseMainWindow();
    StopKeyboard();
    StopDesktop();
    return status;
}

int runToTheEnd(const std::function<int()>& run)
{
    // Calls the two-argument overload from app/ending.h, not itself.
    return runToTheEnd(run, [](const std::string& text) { showMessage("error", text); });
}
