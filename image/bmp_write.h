#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"  // writeFileBytes beside the encoder, as callers expect
#include "image/colour.h"

// A 24-bit BMP: 14-byte file header, 40-byte info header, no colour table, rows bottom-up
// padded to four bytes, blue-green-red bytes, resolution fields 0.
std::vector<std::uint8_t> encodeBmp24(const Picture& picture);
// The same from rows of 0x00RRGGBB pixels, as sprites hold them.
std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows);

// The same file a band of rows at a time: its headers, the bytes a row takes in it, and `count`
// rows of 0x00RRGGBB pixels (top first) as they stand in the file, the last row first.
inline constexpr std::size_t kBmp24Headers = 14 + 40;
std::array<std::uint8_t, kBmp24Headers> bmp24Headers(int width, int height);
std::size_t bmp24RowBytes(int width);
void encodeBmp24Rows(int width, int count, const std::uint32_t* rows, std::uint8_t* to);
