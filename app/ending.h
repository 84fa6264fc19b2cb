#pragma once
#include <exception>
#include <functional>
#include <string>

// How either program's run ends: the last resort for a failure that no step turned into a
// message, and whether standard output took what was printed there.

// What a failure thrown as an exception tells the user: "not enough memory" for std::bad_alloc,
// what() of any other (a std::system_error's says the system's words, zlib's its own). Only
// std::exception is thrown here: libraries' own failures come as std::runtime_error.
std::string failureText(const std::exception& failure);

// Both programs' main runs its whole run through this: a failure that nothing below turned
// into a message is told once, by `tell` (the desktop program's box titled "error", the batch
// command's one line on standard error), and the run ends with status 1, never an abort: a
// std::exception says failureText, anything else "unknown failure".
int runToTheEnd(const std::function<int()>& run, const std::function<void(const std::string& text)>& tell);

// Flushes standard output; false when anything printed there could not be written (a full
// disk, a closed descriptor).
bool standardOutputWritten();
inline constexpr const char* kCannotPrint = "can't write to standard output!";

// The status after printing the help or the version: 0, or 1 with "PROGRAM: can't write to
// standard output!" on standard error when it could not be written.
int statusAfterPrinting(const char* program);
