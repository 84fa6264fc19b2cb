#pragma once
#include "platform/result.h"
#include "image/sprites.h"

// A new S x S sprite (S = the source's width) showing the source turned a quarter clockwise:
// (x, y) goes to (S - 1 - y, x). The source is left as it is.
Result<Sprite> rotateSprite90(const Sprite& sprite);
