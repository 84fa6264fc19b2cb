#pragma once
#include <cstdint>
#include <vector>

// A PNG of width x height pixels that decodes to 8-bit RGBA: colours from rows of 0x00RRGGBB pixels, alpha 255
// where opaque(i) for pixel i (row by row) is true, else 0 with the colour 0, 0, 0. Fast
// compression. Empty when the encoder fails.
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows,
                                    const std::vector<bool>& opaque);
