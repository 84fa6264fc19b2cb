#pragma once
#include <string>

#include "image/drawing_area.h"
#include "image/sprites.h"
#include "platform/file_io.h"
#include "platform/result.h"
#include "synth/loaded_job.h"

// The batch command's --preview: the picture the preview window shows, drawn into a drawing area
// of its own. No window, no desktop.

// The area to draw it in, as large as the window opens; a failure naming the file when there is
// no memory for it.
Result<DrawingArea> openPreviewPicture(const std::string& path);

// The preview picture as a file of the format at path; not written when it cannot be made or
// written, with why.
// The classic window gives the window's picture as it opens; any other layout the whole canvas,
// the map and the atlas uncut, where the window's 1000 x 700 would cut them off.
// An animated set's picture as PNG is an animated PNG of its frames, each for its duration,
// looping; as BMP, frame 0. A still set's PNG is a plain one.
FileWrite writePreview(const std::string& path, ImageFormat format, DrawingArea& area, const LoadedJob& loaded);
