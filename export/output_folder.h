#pragma once
#include <optional>
#include <string>

// "" for the bare name (counter 1), else "-" and the counter in two digits: "-02" to "-99".
std::string folderSuffix(int folderCounter);

// Creates the first free folder outputName + suffix, tried in the order "", "-02", ..., "-99",
// and gives its suffix:
// each name is created outright and the next one tried when a folder of that name exists, so
// exports running side by side each get a folder of their own. Nothing when all are taken, when
// a name is taken by something other than a folder, or when a creation fails otherwise.
std::optional<std::string> createFreeFolder(const std::string& outputName);
