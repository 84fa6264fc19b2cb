#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "synth/job_spec.h"
#include "synth/transition_set.h"

// A file written into the new folder after the tiles.
struct ExtraFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

inline constexpr const char* kSaveErrorMessage = "file- or directory-error while saving.\r\nnothing saved.";

// Creates the first free folder for outputName and writes tile N as "NN.bmp" into it, then the
// extra files. Gives the folder's full path ending with the separator; on any failure removes
// what it wrote and gives kSaveErrorMessage, so a folder it reports holds every file complete.
Result<std::string> exportTiles(const std::string& outputName, const TransitionSet& tiles,
                                const std::vector<ExtraFile>& extras = {});

// F2: the job's tiles into the job's output folder.
Result<std::string> saveTiles(const JobSpec& job, const TransitionSet& tiles);
