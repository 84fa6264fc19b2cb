#pragma once
#include <functional>
#include <string>

#include "app/ending.h"

// The desktop program's messages and end, through the desktop backend.

// The program's message box: modal, one OK button, no icon. Lines are separated by CR LF.
void showMessage(const std::string& title, const std::string& text);

// The one end of every run: closes the window, the keyboard and the desktop. Gives back the
// status for the process to end with; the run's values free themselves as they go.
int endProgram(int status = 0);

// runToTheEnd with the failure in a box titled "error" (one line on standard error where there
// is no display for a box). It stops nothing: the run that started the desktop stops it.
int runToTheEnd(const std::function<int()>& run);
