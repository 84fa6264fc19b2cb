#pragma once
#include <string>

// Why an image file gave no picture, as the end of a message that names the file as the user
// wrote it (`shown`): "no such file 'mask-west.png'", "not a PNG or BMP file (it looks like
// JPEG)". Looks at the file again: what it finds now, after a failed load.
std::string unreadableImageReason(const std::string& path, const std::string& shown);
