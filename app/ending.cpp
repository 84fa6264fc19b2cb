/*
 * Turns the way a run ends into an exit status: runToTheEnd catches what the run throws, words it
 * through failureText, shows it and shuts down through endProgram.
 */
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

std::string failureText(std::exception_ptr failure)
{
    try {
        // Rethrown so the handlers can sort it by type; bad_alloc stands first because the
        // std::exception handler would take it too.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

int runToTheEnd(const std::function<int()>& run)
{
    std::string text;
    try {
        // A run that returns is not shut down here; it must have called endProgram itself.
        return run();
    } catch (...) {
        text = failureText(std::current_exception());
    }
    // The box itself may fail as the run did; the process still ends with its status.
    try {
        showMessage("error", text);
        return endProgram(1);
    } catch (...) {
        return 1;
    }
}

bool standardOutputWritten()
{
    // The flush tells only of bytes still buffered; ferror also remembers an earlier write that
    // failed.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int statusAfterPrinting(const char* program)
{
    if (standardOutputWritten()) return 0;
    std::fprintf(stderr, "%s: %s\n", program, kCannotPrint);
    return 1;
}
