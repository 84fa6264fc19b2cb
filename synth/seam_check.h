#pragma once
// Whether a built set joins: wherever two of its sixteen corner cells can lie side by side on a
// map, the terrain on both sides of their shared edge agrees.
#include <array>
#include <string>
#include <vector>

#include "synth/footprint.h"
#include "synth/job.h"
#include "synth/sources.h"

// The edge between a cell and its neighbour. On a square map the east neighbour shares the
// cell's north-east and south-east corners, the south one its south-west and south-east; on an
// isometric map these are the neighbours across the diamond's lower right and lower left sides.
struct Seam {
    int cell = 0;       // the corner cell (0 to 15, as kCellQuarters)
    int neighbour = 0;  // the one east or south of it
    bool south = false;
    // Places along the edge where one side is tile A and the other tile B: each boundary pixel
    // of the cell paired with the neighbour's that lies as far from the edge's first corner.
    int mismatches = 0;
    // Of those, the ones no masks can avoid (unavoidableMismatches): the seam joins with these.
    int unavoidable = 0;
};

// A pixel of a cell, from its top-left corner.
struct EdgePoint {
    int x, y;
};

// The pixels along a cell's edges, north, east, south and west in that order, each read from its
// first corner to its second: north from north-west to north-east, east from north-east to
// south-east, south from south-west to south-east, west from north-west to south-west. A
// square's are its outer rows and columns; a diamond's the pixels of the tile's footprint beside
// one outside it, across its side (north the upper right side, east the lower right, south the
// lower left, west the upper left), its corners the footprint's top, right, bottom and left
// points. The seam check reads the cells along these.
using EdgePixels = std::array<std::vector<EdgePoint>, 4>;
EdgePixels edgePixels(const Footprint& shape, bool isometric);

// The same for the diamond the starter masks draw in a W x H tile (synth/starter_masks.h),
// leaving its last row empty when `lastRowEmpty`; none for a diamond too small to hold a pixel.
EdgePixels edgePixels(int W, int H, bool isometric, bool lastRowEmpty);

// Every pair of cells that can be neighbours, in cell order, east before south, with their
// mismatches. The cells are the atlas's: the twelve tiles, tile A, tile B and the two diagonals.
// They are read along the edges of the shape tile A covers (its footprint, from
// sources.thereA): a diamond's own, wherever its points lie.
std::vector<Seam> checkSeams(const JobSpec& job, const Sources& sources);

// The mismatches a seam may have that no masks can avoid: an edge between a corner of each kind
// whose side has an odd number of pixels (a diamond that fills its tile's whole height, a square
// of an odd size) has a middle one, which tiles 8 to 11 (masks 1 and 2 with the keys exchanged)
// take from the other tile: 1 there, else 0. `edges` are those the seam was read along.
int unavoidableMismatches(const EdgePixels& edges, const Seam& seam);

// Empty when no seam has more mismatches than it must; else the worst one, for a warning: "tiles do not join: mask 1 meets the south edge 4 pixels east of where mask 0 does
// (tiles 04 and 08)".
std::string seamWarning(const JobSpec& job, const Sources& sources);

// seamWarning for every level of a job of N terrains (synth/terrain_levels.h; level k's sources
// at k - 1) whose masks are its terrain's own, each named after its terrain ("terrain 3 masks:
// tiles do not join: ..."), joined by "; "; empty when all join. A set with the twelve tiles (two
// terrains) has the one level, named as seamWarning names it.
std::string terrainSeamWarning(const JobSpec& job, const std::vector<const Sources*>& levels);

// Where a variant's level (synth/terrain_variants.h) reads along an edge of one of its sixteen
// cells other tiles than variant 0's same cell: its neighbours, made to join variant 0, do not
// join it there. `level` from 1, `cell` as kCellQuarters, `edge` in edgePixels' order.
struct VariantEdge {
    int level = 1;
    int variant = 0;
    int cell = 0;
    int edge = 0;
    int mismatches = 0;
    int frame = 0;  // the frame of the set, compared with variant 0's same frame
};

// Every such edge of the job's variants (levels in variantLevels' order), in that order.
std::vector<VariantEdge> variantEdges(const JobSpec& job, const std::vector<const Sources*>& levels);

// The whole check of a set, as --check, the batch command and the preview's title give it: the
// seams (terrainSeamWarning), then the cells that miss the tile's shape (synth/shape_check.h),
// joined by "; "; empty when the set passes both. A set of variants is checked variant by
// variant (a variant's own warnings begin "variant 2: "), then each variant's edges against
// variant 0's (variantEdges): "variants do not join: variant 2's masks.south_west
// 'mask-sw-2.png' crosses the south edge of tile 04 elsewhere than variant 0's, at 5 pixels".
// The cells are made on up to `threads` threads.
std::string checkWarning(const JobSpec& job, const std::vector<const Sources*>& levels, int threads = 1);
