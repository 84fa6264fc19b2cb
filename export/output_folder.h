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
