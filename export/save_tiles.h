#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "synth/transition_set.h"

// A file written into the new folder after the tiles.
struct ExtraFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Creates the first free folder for outputName and writes tile N as "NN.bmp" into it, then the
// extra files. Returns the folder's full path ending with "/"; on any failure removes what it
// wrote and returns nothing, so a folder it reports always holds every file complete.
std::optional<std::string> exportTiles(const std::string& outputName, const TransitionSet& tiles,
                                       const std::vector<ExtraFile>& extras = {});

// F2: exports the job's tiles and says where they went ("saved") or that nothing was saved.
void saveTiles();

inline constexpr const char* kSaveErrorMessage = "file- or directory-error while saving.\r\nnothing saved.";
