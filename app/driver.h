#pragma once
#include <string>
#include <vector>

#include "platform/desktop.h"

// The job dialog's settings: a save-style dialog starting in the current directory.
FileDialogSettings jobDialogSettings();

// The program's command line, read into a request.
struct ProgramRequest {
    enum class Kind { run, help, version, usageError };
    Kind kind = Kind::usageError;
    std::string jobPath;  // empty: the job dialog asks for it
    std::string problem;  // for usageError: what was wrong
};

ProgramRequest parseProgramArguments(const std::vector<std::string>& arguments);

inline constexpr const char* kProgramUsage =
    "usage: quiltforge [JOB]\n"
    "       quiltforge --help | --version\n"
    "\n"
    "Shows the job's sources, masks, twelve transition tiles and a sample map in one window, and\n"
    "follows every save of the job file and its images. Without JOB a file dialog asks for the\n"
    "job file. F2 saves the twelve tiles into the first free output folder; Esc ends the program.\n";

struct LoadedJob;

// F2: the shown tiles into the shown job's output folder, and a message of where they went
// ("saved") or that nothing was saved.
void saveShownTiles(const LoadedJob& shown);

// The whole run, from platform set-up to endProgram, on the job at jobPath (empty: the job
// dialog asks). Gives the status for the process to end with.
int runProgram(const std::string& jobPath);
