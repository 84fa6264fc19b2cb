#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"  // writeFileBytes beside the encoder, as callers expect
#include "platform/types.h"

// A 24-bit BMP: 14-byte file header, 40-byte info header, no colour table, rows bottom-up
// padded to four bytes, blue-green-red bytes, resolution fields 0.
std::vector<std::uint8_t> encodeBmp24(const Picture& picture);
// The same from rows of 0x00RRGGBB pixels, as sprites hold them.
std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows);
