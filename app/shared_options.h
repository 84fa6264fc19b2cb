#pragma once
#include <string>

// Options that both programs' command lines read by one rule.

inline constexpr const char* kRelativeToJobOption = "--relative-to-job";

// What one argument was to an option read here.
enum class OptionRead { notThisOption, taken, givenTwice };

// --relative-to-job: sets relativeToJob; given a second time it is a usage error, as every other
// option given twice is.
OptionRead readRelativeToJob(const std::string& argument, bool& relativeToJob);

// What a program prints for a usage error: "PROGRAM: PROBLEM", the usage's synopsis (its lines
// before the first empty one) and where the rest is, so that the problem is not lost above a
// page of help.
std::string usageErrorText(const std::string& program, const std::string& problem, const std::string& usage);
