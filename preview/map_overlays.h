#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/sample_map.h"
#include "preview/view.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/shape_check.h"

constexpr Colour kGridColour = rgb(255, 230, 0);
constexpr Colour kSeamColour = rgb(255, 0, 255);

// A shared edge of two neighbouring map cells, by row and column: the edge east of (row, column)
// (the lower right side of a diamond), or south of it (the lower left side).
struct MapEdge {
    int row = 0, column = 0;
    bool south = false;
};

// The edges of a 16 x 16 map of atlas cells (kCellQuarters' numbers) where checkSeams found the
// two cells' terrains to disagree (more mismatches than the seam must have).
std::vector<MapEdge> seamEdges(const std::vector<Seam>& seams, const std::array<int, 256>& cells);

// What the seam check found for each level of the job (a two-terrain set of one terrain over
// the one below), level k at k - 1: it depends on the masks alone, not on the map shown.
struct LevelSeams {
    std::vector<Seam> seams;
};
std::vector<LevelSeams> levelSeams(const LoadedJob& shown);

// The edges of the shown map (16 x 16 cells) that show a seam: for every level, the edges whose
// two-terrain cells of that level the check found to disagree.
std::vector<MapEdge> mapSeamEdges(const std::vector<LevelSeams>& levels, const CornerMap& map);

// Where a cell misses the tile's shape, W x H row by row (shapeMisses).
using CellMisses = std::shared_ptr<const std::vector<bool>>;

// Everything the check found for the job shown, worked out once a load: the seams of every
// level, tile A's shape and the set's cells that miss it (synth/shape_check.h, in cell order),
// and where they miss it, for those a map has shown so far (null for a variant's cell that
// misses nothing).
struct MapChecks {
    std::vector<LevelSeams> levels;
    Footprint shape;
    std::vector<CellShape> shapes;
    std::map<int, CellMisses> misses{};
    // Where a variant's cells read other tiles along an edge than variant 0's (variantEdges).
    std::vector<VariantEdge> variantEdges{};
};
MapChecks mapChecks(const LoadedJob& shown);

// A cell of the map that misses the tile's shape: where the map draws it, and where it misses.
struct PlacedMisses {
    FramePixel at;
    CellMisses misses;
};

// The marks on the shown map: the edges that show a seam (also every edge of a cell whose
// variant, as the map draws it, reads along that edge other tiles than variant 0 does), and its
// cells that miss the tile's shape. Where the cells not shown before miss it is found now and kept in `checks`.
struct SeamMarks {
    std::vector<MapEdge> edges;
    std::vector<PlacedMisses> cells;
};
SeamMarks mapSeamMarks(MapChecks& checks, const LoadedJob& shown, const CornerMap& map);

// One-pixel lines in the window along every cell border of the sample map as drawSampleMap
// places it: the square cells' rectangles (on the column and row two neighbours share), or the
// diamonds' edges.
void drawMapGrid(Sprite& window, const View& view, const CanvasExtent& extent, const LoadedJob& shown);

// Each edge drawn three window pixels thick across, and each pixel that misses the shape as the
// window shows it (at least one window pixel), in kSeamColour.
void drawSeamMarks(Sprite& window, const View& view, const CanvasExtent& extent, const LoadedJob& shown,
                   const SeamMarks& marks);
