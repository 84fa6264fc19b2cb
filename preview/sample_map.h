#pragma once
#include "image/drawing_area.h"
#include "synth/loaded_job.h"

// Draws all 256 cells of the sample map with black transparent: a grid for square jobs, a
// diamond for isometric ones.
void drawSampleMap(DrawingArea& area, const LoadedJob& shown);
