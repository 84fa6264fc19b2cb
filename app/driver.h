#pragma once
#include <string>
#include <vector>

#include "desktop/desktop.h"

// The job dialog's settings: a save-style dialog starting in the current directory, showing the
// job files of both formats.
FileDialogSettings jobDialogSettings();

// The program's command line, read into a request.
struct ProgramRequest {
    enum class Kind { run, help, version, usageError };
    Kind kind = Kind::usageError;
    std::string jobPath;  // empty: the job dialog asks for it
    bool relativeToJob = false;  // the job's relative paths are taken against its own folder
    std::string problem;  // for usageError: what was wrong
};

ProgramRequest parseProgramArguments(const std::vector<std::string>& arguments);

inline constexpr const char* kProgramUsage =
    "usage: quiltforge [--relative-to-job] [JOB]\n"
    "       quiltforge --help | --version\n"
    "\n"
    "Shows the job's sources, masks, twelve transition tiles and a sample map in one window, and\n"
    "follows every save of the job file and its images. Without JOB a file dialog asks for the\n"
    "job file. Paths in a TOML job are taken relative to the job file's folder. Paths in a classic\n"
    "job are taken relative to the current directory; with --relative-to-job, relative to the\n"
    "folder of the job file (the menu entry passes it).\n"
    "\n"
    "Keys (they act on release) and the mouse:\n"
    "  F2            save the twelve tiles (many terrains: the atlas) into the first free\n"
    "                output folder\n"
    "  Esc           end the program\n"
    "  + - 0 1       zoom in, zoom out, fit the window, 1:1 (Ctrl + wheel: zoom about the pointer)\n"
    "  arrows        pan (also the wheel, Shift + wheel, middle drag, Space + left drag)\n"
    "  G, S          show or hide the map's grid, the marks where tiles do not join\n"
    "  left button   paint the current terrain at the nearest cell corner (drag: all along)\n"
    "  right button  paint the bottom terrain likewise\n"
    "  Shift+1..8    choose the terrain the left button paints (Shift+1: the bottom one)\n"
    "  R             the fixed sample map again\n"
    "  V             a new variant seed: the map drawn with other variants, and the seed to\n"
    "                write into the job as variant_seed\n"
    "  P             in an animated job, pause the frames; while paused, the next frame\n"
    "  Shift+P       play the frames again\n"
    "  Ctrl+S        save the painted map (map.tmx, its atlas and tileset) into the first free\n"
    "                output folder\n";

struct LoadedJob;

// F2: the shown tiles into the shown job's output folder, and a message of where they went
// ("saved") or that nothing was saved. Gives, for the window's title, the failure's message and
// its cause on the next line; empty when the tiles were saved.
std::string saveShownTiles(const LoadedJob& shown);

struct CornerMap;

// Ctrl+S: the painted map as map.tmx with the job's atlas and tileset.tsx into the first free
// output folder, and the same boxes as F2's ("map saved to" the folder, or why nothing was).
// Gives what saveShownTiles gives.
std::string saveShownPaintedMap(const LoadedJob& shown, const CornerMap& painted);

// The whole run, from platform set-up to endProgram, on the request's job (empty: the job dialog
// asks). With relativeToJob the job's folder becomes the current directory before the job is
// read; on Windows also, after it is read, for a classic job whose tile A is found only from
// there (takesPathsFromJobFolder). Gives the status for the process to end with.
int runProgram(const ProgramRequest& request);
inline int runProgram(const std::string& jobPath)
{
    ProgramRequest request;
    request.kind = ProgramRequest::Kind::run;
    request.jobPath = jobPath;
    return runProgram(request);
}
