#pragma once
#include <exception>
#include <functional>
#include <string>

// The program's message box: modal, one OK button, no icon. Lines are separated by CR LF.
void showMessage(const std::string& title, const std::string& text);

// The one end of every run: closes the window, the keyboard and the desktop. Gives back the
// status for the process to end with; the run's values free themselves as they go.
int endProgram(int status = 0);

// What a failure thrown as an exception tells the user: "not enough memory" for std::bad_alloc,
// what() of any other (a std::system_error's says the system's words, zlib's its own). Only
// std::exception is thrown here: libraries' own failures come as std::runtime_error.
std::string failureText(const std::exception& failure);

// Both programs' main runs its whole run through this: a failure that nothing below turned
// into a message ends the run with one message titled "error" (a box with a display, else one
// line on standard error; the batch command's one line) and status 1, never an abort: a
// std::exception says failureText, anything else "unknown failure".
int runToTheEnd(const std::function<int()>& run);

// Flushes standard output; false when anything printed there could not be written (a full
// disk, a closed descriptor).
bool standardOutputWritten();
inline constexpr const char* kCannotPrint = "can't write to standard output!";

// The status after printing the help or the version: 0, or 1 with "PROGRAM: can't write to
// standard output!" on standard error when it could not be written.
int statusAfterPrinting(const char* program);
