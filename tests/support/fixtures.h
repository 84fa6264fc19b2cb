#pragma once
// Fixtures of the app layer's tests: classic job files on disk and the check's warnings left out
// of what the programs say. The fixtures of the layers below come with them.
#include <string>
#include <vector>

#include "app/job_file.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/synth/tile_jobs.h"

namespace fixtures {

// A job file's bytes, LF line ends, in the fixed line layout.
std::string jobFileText(const JobSpec& job);

// The job written to path and read back as the program reads it (throws if it cannot be).
JobSpec useJob(const JobSpec& job, const std::string& path = "job.txt");

// The images written as a.bmp, b.bmp, mask0.bmp.. (mask 2 only when it has pixels) and the job
// file "job.txt" into the current directory, and the job read back as the program reads it.
JobSpec writeTileJob(const TileJob& job);

// writeTileJob, then the job loaded from those files and its tiles built (throws if that fails):
// for tests whose programs read the same files.
LoadedJob loadWrittenTileJob(const TileJob& job);

// The text without the check's warnings, for tests whose patterned masks or tiles do not join
// or leave holes on purpose (the checks have tests of their own): each line of standard error
// that holds the seams' "warning: tiles do not join: " or the shape's "warning: tile 01 leaves
// ... of the tile's shape ...", and the part of a window title from "  warning: " of such a
// warning on (the title shows it last).
std::string withoutSeamWarnings(const std::string& text);

// The titles a window was given, as they would have been without the seam warning: each without
// it, a title the same as the one before left out, and so is a first title equal to `plain` (the
// window starts with that one).
std::vector<std::string> withoutSeamWarnings(const std::vector<std::string>& titles, const std::string& plain);

}  // namespace fixtures
