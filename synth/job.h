#pragma once
#include <array>
#include <cstdint>
#include <string>

// What one job does, as its job file says it.
struct JobSpec {
    std::string tileAPath;
    std::string tileBPath;
    std::array<std::string, 3> maskPath;
    std::string outputName;
    std::int32_t isometric = 0;  // non-zero: diamond tiles
    std::int32_t rowShift = 0;   // non-zero: the compositor's one-row wrap is on
};
