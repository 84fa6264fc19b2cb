#include "app/ending.h"

#include <cstdio>
#include <new>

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

std::string failureText(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "not enough memory";
    return failure.what();
}

int runToTheEnd(const std::function<int()>& run)
{
    std::string text;
    try {
        return run();
    } catch (const std::exception& e) {
        text = failureText(e);
    } catch (...) {
        // The program's last boundary: nothing passes it, not even a throw of no known kind.
        text = "unknown failure";
    }
    // The box itself may fail as the run did; the process still ends with its status.
    try {
        showMessage("error", text);
        return endProgram(1);
    } catch (const std::exception&) {
        return 1;
    }
}

bool standardOutputWritten()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int statusAfterPrinting(const char* program)
{
    if (standardOutputWritten()) return 0;
    std::fprintf(stderr, "%s: %s\n", program, kCannotPrint);
    return 1;
}
