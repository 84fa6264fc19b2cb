#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/decoded_image.h"

// Decodes a whole BMP file held in memory: core (12-byte) and 40- to 124-byte info headers;
// 1, 4 and 8 bits with a palette, RLE8 and RLE4; 16 and 32 bits with default or given channel
// masks; 24 bits; bottom-up and top-down rows. Alpha is dropped. Nothing for anything else or
// anything inconsistent: a size of 0 or over kMaxImagePixels, pixel data or a palette past the
// end of the file, an index past the palette, a run past its row or the image. No buffer is
// sized from the header before the file is known to hold that many pixels.
std::optional<DecodedImage> decodeBmp(const std::uint8_t* bytes, std::size_t size);
