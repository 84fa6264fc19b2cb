#pragma once
#include <array>
#include <cstdint>
#include <string>

// What one run does, read from the job file; filled once, then only read.
struct JobSpec {
    std::string tileAPath;
    std::string tileBPath;
    std::array<std::string, 3> maskPath;
    std::string outputName;
    std::int32_t isometric = 0;  // non-zero: diamond tiles
    std::int32_t rowShift = 0;   // non-zero: the compositor's one-row wrap is on
};

const JobSpec& jobSpec();

// Reads the job file at path into jobSpec(). Ends the run when the file cannot be opened
// (silently when path is empty: the dialog was cancelled) or its first line is not the magic.
const JobSpec& readJobFile(const std::string& path);

// Blanks and tabs, one sign, decimal digits in 32-bit arithmetic that wraps; 0 without digits.
std::int32_t parseJobNumber(const std::string& line);

inline constexpr const char* kJobMagic = "_33vt+";
