#include "app/ending.h"

#include <cstdio>
#include <new>

std::string failureText(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "not enough memory";
    return failure.what();
}

int runToTheEnd(const std::function<int()>& run, const std::function<void(const std::string& text)>& tell)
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
    // Telling may fail as the run did; the process still ends with its status.
    try {
        tell(text);
    } catch (const std::exception&) {
    }
    return 1;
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
