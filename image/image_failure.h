#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/result.h"

// Why an image file gave no picture, said by the reader or decoder that found it, from what it
// saw: a Failure whose message is the cause in a few words, without the file's name, as the
// line under a message that names the file ("can't load 'b.bmp'!") shows it. Each reads as
// what the file is, so that imageReason can say it of the file by its name.

inline constexpr const char* kNoSuchImage = "no such file";
inline constexpr const char* kImageNameEndsInSpaces = "the name ends in spaces";
inline constexpr const char* kEmptyImageName = "the name is empty";
inline constexpr const char* kImageCutShort = "cut short";
inline constexpr const char* kNoMemoryForImage = "more pixels than the memory free holds";

// The file could not be opened for reading: "no such file" (or, for a name ending in spaces,
// "the name ends in spaces"), "a folder, not an image file", "an empty file", "not readable:
// Permission denied".
Failure unreadImage(const std::string& path, const FileNotRead& why);

// Neither a PNG nor a BMP file, by its first bytes: "not a PNG or BMP file", with what it looks
// like when it is a kind of file artists keep beside their tiles ("(it looks like JPEG)").
Failure notAnImage(const std::uint8_t* bytes, std::size_t size);

// A header that claims more than kMaxImagePixels: "larger than the limit of 64 Mi pixels (8192 x
// 8192, or any other shape of that many): it is 9000 x 9000", the limit said as a count of pixels.
Failure overPixelLimit(std::int64_t width, std::int64_t height);

// What a decoder found wrong inside a file of the format ("PNG", "BMP"): "a damaged PNG file:
// a chunk's CRC is wrong".
Failure damagedImage(const char* format, const std::string& what);

// The cause said of the file by the name the user wrote (`shown`), for a message of one line:
// "no such file 'mask-west.png'", "'mask-west.png' is cut short".
std::string imageReason(const std::string& cause, const std::string& shown);
