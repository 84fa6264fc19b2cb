#pragma once
#include <cstddef>
#include <cstdint>

// Largest image we accept, in pixels: 16384 x 16384 at 4 bytes a pixel is 1 GiB.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

// True when the bytes start with a BMP header that the decoder may safely be given: known
// header and bit depth, a non-zero size within kMaxImagePixels, and (for uncompressed rows)
// pixel data that fits inside the file.
bool bmpHeaderIsSafe(const std::uint8_t* bytes, std::size_t size);
