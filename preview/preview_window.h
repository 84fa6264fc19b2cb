#pragma once
#include <string>

#include "image/drawing_area.h"
#include "preview/frame_picture.h"
#include "platform/result.h"

inline constexpr const char* kPreviewTitle = "quiltforge      |  esc.quit  |  f2.save   |";
constexpr int kPreviewX = 30;
constexpr int kPreviewY = 30;

// The window's title: the plain one, or with what the loop has to say after it (why a reload or
// a save failed, the warnings), each line break shown as a space.
std::string previewTitle(const std::string& problem);

// Starts the keyboard, opens the window and its 1000 x 700 drawing area (black). Fails when the
// window or the drawing area cannot be made.
Result<DrawingArea> openPreview();
