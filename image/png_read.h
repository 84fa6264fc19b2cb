#pragma once
#include <cstddef>
#include <cstdint>

#include "image/decoded_image.h"
#include "platform/result.h"

// True when the bytes begin with the PNG signature.
bool looksLikePng(const std::uint8_t* bytes, std::size_t size);

// Decodes a whole PNG file held in memory: every colour type and bit depth, tRNS, Adam7. Samples
// are taken as stored (no gamma, no colour profile); 16-bit samples are rounded to 8 bits. A
// pixel with alpha below 128 is black (nothing there), others keep their colour; those with
// alpha from 1 to 254 are counted (halfTransparent), as their part transparency is not kept.
// A failure (image_failure.h) that says which, for a file that is cut short, claims over
// kMaxImagePixels (refused from the header), fails a CRC or Adler-32 check, has its chunks out
// of order, holds too little or too much pixel data, has a broken zlib stream or a chunk that
// would inflate past the chunk limit, or needs more memory than there is.
Result<DecodedImage> decodePng(const std::uint8_t* bytes, std::size_t size);
