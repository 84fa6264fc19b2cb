#pragma once
#include <string>

// Options that both programs' command lines read by one rule.

inline constexpr const char* kRelativeToJobOption = "--relative-to-job";

// What one argument was to an option read here.
enum class OptionRead { notThisOption, taken, givenTwice };

// --relative-to-job: sets relativeToJob; given a second time it is a usage error, as every other
// option given twice is.
OptionRead readRelativeToJob(const std::string& argument, bool& relativeToJob);
