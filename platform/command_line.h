#pragma once
#include <string>
#include <vector>

// The program's arguments after its own name, as UTF-8 (Windows gives main() its arguments in
// the legacy code page, so there they come from the UTF-16 command line instead).
std::vector<std::string> ProgramArguments(int argc, char** argv);
