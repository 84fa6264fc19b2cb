#pragma once
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "app/job_file.h"
#include "image/sprites.h"
#include "image/colour.h"
#include "synth/loaded_job.h"

namespace fixtures {

// A fresh temporary folder that is the current directory while the object lives.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;      // absolute, without a trailing "/"
    std::string previous;  // the current directory before
};

Picture makePicture(int width, int height, const std::function<Colour(int x, int y)>& colourAt);
void writeBmp(const std::string& path, const Picture& picture);
Sprite spriteFrom(const Picture& picture);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Every file of a folder (not its subfolders) by name, with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& folder);

// A folder as the program shows it: base, the separator, relative, the separator, with every "/"
// the platform's separator.
std::string shownFolder(const std::string& base, const std::string& relative);

// A job file's bytes, LF line ends, in the fixed line layout.
std::string jobFileText(const JobSpec& job);

// The job written to path and read back as the program reads it (throws if it cannot be).
JobSpec useJob(const JobSpec& job, const std::string& path = "job.txt");

}  // namespace fixtures

namespace fixtures {

// The images of one job, written as a.bmp, b.bmp, mask0.bmp.. into the current directory.
struct TileJob {
    Picture tileA, tileB;
    Picture masks[3];  // mask 2 is written only when it has pixels
    std::int32_t isometric = 0;
    std::int32_t rowShift = 0;
    std::string outputName = "grass";
    bool blend = false;  // a classic job cannot say it: set on the job read back
};

// Writes the images and the job file "job.txt" and reads the job back, as the program does.
JobSpec writeTileJob(const TileJob& job);

// writeTileJob, then the sources loaded and the tiles built (throws if that fails).
LoadedJob loadTileJob(const TileJob& job);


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
