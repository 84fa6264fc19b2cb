/*
 * Splits the process's own command line and converts each argument after the program name; a
 * failed split gives an empty list.
 */
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/utf16.h"

std::vector<std::string> ProgramArguments(int, char**)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}
