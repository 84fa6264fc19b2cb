#pragma once
#include <string>

#include "platform/result.h"

// "" for the bare name (counter 1), else "-" and the counter in two digits: "-02" to "-99".
std::string folderSuffix(int folderCounter);

// Whether the folders above an output folder must exist (the classic job's rule) or are made.
enum class MissingParents { fail, create };

// Creates the first free folder outputName + suffix, tried in the order "", "-02", ..., "-99",
// and gives its suffix:
// each name is created outright and the next one tried when a folder of that name exists, so
// exports running side by side each get a folder of their own. A failure when all are taken,
// when a name is taken by something other than a folder, or when a creation fails otherwise;
// its message says what stood in the way, with the path ("'grass' is a file, not a folder",
// "the folder 'levels' does not exist", "'grass' and 'grass-02' to 'grass-99' are all taken").
// With MissingParents::create the missing folders above it are made first, outermost first, and
// stay made when the export fails later.
Result<std::string> createFreeFolder(const std::string& outputName, MissingParents parents = MissingParents::fail);

// The path without "." and ".." steps or doubled separators, read as text: a ".." takes away the
// step before it, without looking at the disk, so links are not followed ("link/.." reads as the
// folder that holds the link, wherever it points). A ".." at the root stays at the root; leading
// ones of a relative path stay. A trailing separator stays; a relative path of no steps is ".". In the platform's
// separators. For a folder as printed: /a/b/../c/./x/ is /a/c/x/.
std::string lexicallyNormalPath(const std::string& path);

// A folder's path as the batch command prints it, without "." and ".." steps: lexicallyNormalPath
// where that names the same folder, links kept as they are named; else (a ".." after a link,
// which the text alone reads wrongly) the folder's real path. In the platform's separators.
std::string folderPathWithoutDotSteps(const std::string& path);
