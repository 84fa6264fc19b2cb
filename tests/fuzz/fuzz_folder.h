#pragma once
#include <string>

// A fresh folder for one fuzz process's files, made once, under $TMPDIR (or /tmp).
const std::string& fuzzFolder();
