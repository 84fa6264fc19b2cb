#pragma once
// The variants of a job's cells (JobVariants): the job each variant is made from, which variants
// come out the same, what each weighs, and which variant each cell of a map takes.
#include <cstdint>
#include <string>
#include <vector>

#include "synth/corner_map.h"
#include "synth/job.h"
#include "synth/terrain_set.h"

// The job of variant v: item v mod n of every list in the job's own fields, and no lists.
JobSpec variantJob(const JobSpec& job, int variant);

// What frame f of variant v of level k (synth/terrain_levels.h) reads: its tiles and masks,
// each with the frame of its strip or border. Two levels that read the same are loaded once.
std::vector<std::string> levelItems(const JobSpec& job, int level, int variant, int frame);

// The corner set of the job (cornerSet) with its variants: a cell variant's weight is the
// product, over the terrains it shows, of the weight of the tile file it takes, each terrain's
// weights divided by their sum. It shows the terrains on its corners and, between its lowest
// and highest, each whose masks differ from the terrain's above it (a border of it between
// them): a file of weight 0 there is never placed either. A variant that reads the same files and borders for
// its cell as an earlier one has the same pixels: it is that one (TerrainSet::sameAs), which
// weighs both, and is not written again.
TerrainSet jobSet(const JobSpec& job, int W, int H);

// Why the job's weights leave some cell key without a variant to place: every variant of the
// cells where those terrains meet weighs 0. Empty when every key has one.
std::string variantWeightFault(const JobSpec& job);

// The cell that cell (column, row) of `map` shows: the variant of its corners' key drawn by
// weight from a hash of the position and `seed`, among the variants that are written and weigh
// more than 0; -1 for corners the set has no cell for. The same everywhere a map is drawn or
// written.
int mapCell(const TerrainSet& set, const CornerMap& map, int column, int row, std::uint32_t seed);
