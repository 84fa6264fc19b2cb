#pragma once
#include "platform/desktop.h"

// The job dialog's settings: a save-style dialog starting in the current directory.
FileDialogSettings jobDialogSettings();

// The whole run, from platform set-up to endProgram; never returns.
[[noreturn]] void runProgram();
