#pragma once
#include <string>

// Why an image file gave no picture. Both look at the file again: what they find now, after a
// failed load.

// In a few words, without the file's name, for a line under a message that names it: "no such
// file", "the name ends in spaces", "not a PNG or BMP file (it looks like JPEG)", "cut short",
// "larger than the 8192 x 8192 pixel limit (it is 9000 x 9000)".
std::string unreadableImageCause(const std::string& path);

// As the end of a message that names the file as the user wrote it (`shown`): "no such file
// 'mask-west.png'", "not a PNG or BMP file (it looks like JPEG)".
std::string unreadableImageReason(const std::string& path, const std::string& shown);
