#pragma once
#include <optional>
#include <string>

#include "synth/transition_set.h"

// Creates the first free folder for outputName and writes tile N as "NN.bmp" into it. Returns
// the folder's full path ending with "/"; on any failure removes what it wrote and returns
// nothing, so a folder it reports always holds twelve complete files.
std::optional<std::string> exportTiles(const std::string& outputName, const TransitionSet& tiles);

// F2: exports the job's tiles and says where they went ("saved") or that nothing was saved.
void saveTiles();

inline constexpr const char* kSaveErrorMessage = "file- or directory-error while saving.\r\nnothing saved.";
