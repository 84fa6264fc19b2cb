#pragma once
#include <cstdint>

#include "platform/result.h"
#include "image/sprites.h"

// A new S x S sprite (S = the source's width) showing the source turned a quarter clockwise:
// (x, y) goes to (S - 1 - y, x). The source is left as it is.
Result<Sprite> rotateSprite90(const Sprite& sprite);

// Rows [first, first + count) of the S x S pixels `square` (row by row) turned `quarterTurns`
// quarters clockwise (0 to 3), S pixels a row, into `to`: as rotateSprite90 that many times.
void turnedRows(const std::uint32_t* square, int S, int quarterTurns, int first, int count, std::uint32_t* to);
