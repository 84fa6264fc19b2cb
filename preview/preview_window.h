#pragma once

inline constexpr const char* kPreviewTitle = "quiltforge      |  esc.quit  |  f2.save   |";
constexpr int kPreviewX = 30;
constexpr int kPreviewY = 30;
constexpr int kPreviewWidth = 1000;
constexpr int kPreviewHeight = 700;

// Starts the keyboard and the sprite facility, opens the window and its 1000 x 700 drawing
// area (black). Ends the run with a message when the window or drawing area cannot be made.
void openPreview();
