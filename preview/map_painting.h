#pragma once
// Painting terrain on the sample map, as a corner brush of a map editor does: each press or drag
// sets the terrain of the cell corners nearest to the pointer, and the cells around a changed
// corner show the tile of their new corners (drawCornerMap). Plain state and free functions, for
// the frame loop to call with the pointer's place in the frame.
#include <optional>

#include "preview/sample_map.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"

struct MapPainting {
    CornerMap map;     // the corner map shown
    int terrain = 1;   // what the left button paints: at the start the top terrain
    // What the map was made for: a reload to another shape, tile size or number of terrains
    // brings the fixed map back.
    MapGeometry geometry;
    int terrains = 2;
};

// The job's fixed sample map, with its top terrain current.
MapPainting startPainting(const LoadedJob& shown);

// A place in the frame, in pixels: pixel (x, y) covers [x, x + 1) x [y, y + 1), so its centre is
// (x + 0.5, y + 0.5). Fractions come from a zoomed view.
struct FramePoint {
    double x = 0;
    double y = 0;
};

struct CornerPlace {
    int x = 0;  // 0 to columns
    int y = 0;  // 0 to rows
    bool operator==(const CornerPlace&) const = default;
};

// The corner of `map`, laid out as drawSampleMap lays out its cells, nearest to the point (by
// distance in the frame; of equally near ones the first row by row), when the point lies on a
// cell of the map; nothing off the map. A square map covers its cells' pixels, an isometric one
// the diamond between its outer corners.
std::optional<CornerPlace> cornerAtPoint(const MapGeometry& geometry, const CornerMap& map, FramePoint point);

// The left button paints the current terrain, the right one the bottom terrain (0).
enum class PaintButton { left, right };

// A press: the corner at the point takes the button's terrain. Whether the map changed.
bool paintAt(MapPainting& painting, PaintButton button, FramePoint point);

// A drag from the last pointer position to the new one: every corner nearest to some point of
// the straight segment between them (on the map) takes the button's terrain, however far apart
// they are. Whether the map changed.
bool paintAlong(MapPainting& painting, PaintButton button, FramePoint from, FramePoint to);

// Shift+1 .. Shift+8: terrain 0 .. 7 becomes the current one; a terrain the job does not have
// changes nothing. Whether the current terrain changed.
bool chooseTerrain(MapPainting& painting, int terrain);

// R: the fixed sample map again. Whether the map changed.
bool restoreSampleMap(MapPainting& painting);

// After a live reload: the painted corners stay when the shape, the tile size and the number of
// terrains are the same; otherwise the new job's fixed map comes back, and a current terrain the
// new job does not have becomes its top one. Whether the fixed map came back.
bool followReload(MapPainting& painting, const LoadedJob& reloaded);
