#include "app/ending.h"

#include <cstdio>
#include <new>

std::string failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

int runToTheEnd(const std::function<int()>& run, const std::function<void(const std::string& text)>& tell)
{
    std::string text;
    try {
        return run();
    } catch (...) {
        text = failureText(std::current_exception());
    }
    // Telling may fail as the run did; the process still ends with its status.
    try {
        tell(text);
    } catch (...) {
    }
    return 1;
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
