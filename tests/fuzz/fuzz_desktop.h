#pragma once
// The desktop part for the fuzz targets: the headless backend's behaviour (no display, no
// window, no keyboard), except that the end of a run comes back to the fuzzer as an exception
// instead of ending the process.

struct RunEnded {};  // thrown by StopDesktop, the last step of every end of a run

#include <string>

// A fresh folder for one fuzz process's files, made once, under $TMPDIR (or /tmp).
const std::string& fuzzFolder();
