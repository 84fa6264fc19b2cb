#pragma once
#include <string>

// The program's message box: modal, one OK button, no icon. Lines are separated by CR LF.
void showMessage(const std::string& title, const std::string& text);

// Shows an "error" box with the text, then ends the run.
[[noreturn]] void failWith(const std::string& text);

// The one end of every run: closes the window, releases the drawing area, the sprites and the
// keyboard, closes any open file, and ends the process with exit code 0 (the batch command: 1
// after an error).
[[noreturn]] void endProgram();
