#pragma once
#include "image/drawing_area.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"

// How the sample map is laid out in the frame: the tile size and shape decide it.
struct MapGeometry {
    bool isometric = false;
    int W = 0;  // the tile size
    int H = 0;
    int x = 0;  // where cell (0, 0) is drawn: the top-left pixel of its sprite
    int y = 0;
};

// The map's place in the panel's layout (preview/panel_layout.cpp): below the classic window's
// panel, or below a larger set's panel and atlas.
MapGeometry mapGeometry(const LoadedJob& shown);

// Where cell (column, row) of the sample map is drawn: the top-left pixel of its sprite. Square
// cells overlap their left and upper neighbours by one pixel; diamonds share their edges.
struct FramePixel {
    int x = 0;
    int y = 0;
};
FramePixel cellOrigin(const MapGeometry& geometry, int column, int row);

// Draws every cell of `map` with black transparent, each the picture of the atlas cell of its
// corners in the job's set (cellSprite) at frame f of the set (frameCell: a cell that does not
// move shows its frame 0); a cell the job has no picture for stays empty.
void drawCornerMap(DrawingArea& area, const LoadedJob& shown, const CornerMap& map, int frame = 0);

// Draws the job's fixed sample map (sampleCornerMap): a grid for square jobs, a diamond for
// isometric ones; where the panel's layout puts it; at frame f of the set.
void drawSampleMap(DrawingArea& area, const LoadedJob& shown, int frame = 0);
