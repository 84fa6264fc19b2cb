#pragma once
#include <optional>
#include <string>

// "" for the bare name (counter 1), else "-" and the counter in two digits: "-02" to "-99".
std::string folderSuffix(int folderCounter);

// The suffix of the first candidate outputName + suffix that does not list as a folder, tried
// in the order "", "-02", ..., "-99"; nothing when all of them are taken.
std::optional<std::string> findFreeFolderSuffix(const std::string& outputName);
