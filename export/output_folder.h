#pragma once
#include <optional>
#include <string>

// "" for the bare name (counter 1), else "-" and the counter in two digits: "-02" to "-99".
std::string folderSuffix(int folderCounter);

// Whether the folders above an output folder must exist (the classic job's rule) or are made.
enum class MissingParents { fail, create };

// Creates the first free folder outputName + suffix, tried in the order "", "-02", ..., "-99",
// and gives its suffix:
// each name is created outright and the next one tried when a folder of that name exists, so
// exports running side by side each get a folder of their own. Nothing when all are taken, when
// a name is taken by something other than a folder, or when a creation fails otherwise. With
// MissingParents::create the missing folders above it are made first, outermost first, and stay
// made when the export fails later.
std::optional<std::string> createFreeFolder(const std::string& outputName, MissingParents parents = MissingParents::fail);
