#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/decoded_image.h"

// True when the bytes begin with the PNG signature.
bool looksLikePng(const std::uint8_t* bytes, std::size_t size);

// Decodes a whole PNG file held in memory: every colour type and bit depth, tRNS, Adam7. Samples
// are taken as stored (no gamma, no colour profile); 16-bit samples are rounded to 8 bits. A
// pixel with alpha below 128 is black (nothing there), others keep their colour; those with
// alpha from 1 to 254 are counted (halfTransparent), as their part transparency is not kept.
// Nothing for a file that fails a CRC or Adler-32 check, is cut short, holds too little or too
// much pixel data, claims over kMaxImagePixels (refused from the header), or has a chunk that
// would inflate past the chunk limit.
std::optional<DecodedImage> decodePng(const std::uint8_t* bytes, std::size_t size);
