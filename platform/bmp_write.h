#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

// A 24-bit BMP: 14-byte file header, 40-byte info header, no colour table, rows bottom-up
// padded to four bytes, blue-green-red bytes, resolution fields 0.
std::vector<std::uint8_t> encodeBmp24(const Picture& picture);
// The same from rows of 0x00RRGGBB pixels, as sprites hold them.
std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows);

// Writes the bytes to path, replacing a file of that name; false when the open, any write or
// the close fails, a write past the process's file-size limit included (it does not end the
// process).
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Like writeFileBytes, but through a temporary file beside path that is renamed over it at the
// end: a failure leaves a file of that name as it was, and no temporary behind.
bool replaceFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
