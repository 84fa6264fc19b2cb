#pragma once
// How messages name the cells of a set.
#include <string>
#include <vector>

#include "synth/corner_map.h"

// A tile's number as its file has it: "04".
std::string tileNumber(int tile);

// A cell's corners' terrains from 0, top-left, top-right, bottom-right, bottom-left, each moved
// up by `from`: as `--cells` names a set's files ("0112").
std::string cornerDigits(const CellCorners& corners, int from = 0);

// A cell of the set of N terrains: with two, a tile by its file's number ("tile 04"), else what
// the atlas holds there ("tile A", "tile B", "the diagonal of tiles 04 and 05"); with more, by
// its corners ("cell 0112").
std::string cellName(int terrains, int cell);

// Several cells, each kind in the order given: with two terrains the twelve tiles first under
// one word, then the atlas's other cells by name ("tiles 03, 05 and 09", "tile 04 and tile A",
// "tiles 02, 11 and the diagonal of tiles 04 and 05"); with more, "cells 0112 and 0121".
std::string cellsNamed(int terrains, const std::vector<int>& cells);
