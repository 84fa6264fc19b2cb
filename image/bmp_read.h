#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/decoded_image.h"
#include "platform/file_io.h"
#include "platform/result.h"

// Decodes a whole BMP file held in memory: core (12-byte) and 40- to 124-byte info headers;
// 1, 4 and 8 bits with a palette, RLE8 and RLE4; 16 and 32 bits with default or given channel
// masks; 24 bits; bottom-up and top-down rows. Alpha is dropped. A failure (image_failure.h)
// for anything else or anything inconsistent, saying which: not a BMP file, cut short (headers,
// a palette, pixel data or runs past the end of the file), a size of 0 or over kMaxImagePixels,
// a kind not read, an index past the palette, a run past its row or the image, no memory. No
// buffer is sized from the header before the file is known to hold that many pixels.
Result<DecodedImage> decodeBmp(const std::uint8_t* bytes, std::size_t size);

// The first bytes of a BMP file that hold its headers and palette, whatever their kind.
inline constexpr std::size_t kBmpHeadBytes = 2048;

// decodeBmp for a file of `size` bytes read from its start a piece at a time: `buffer` holds its
// first bytes (the whole file, or kBmpHeadBytes at least), `next` reads the rest in order. The
// rows of an uncompressed image are decoded as they come through `buffer`, reused for the whole
// file (grown to one row if a row is longer), so that the file is never held whole; a run-length
// file is read whole first. The same image, or failure, as decodeBmp gives for the same bytes;
// cut short too when `next` comes up short.
Result<DecodedImage> decodeBmpInPieces(std::size_t size, std::vector<std::uint8_t> buffer, const FileBytesReader& next);
