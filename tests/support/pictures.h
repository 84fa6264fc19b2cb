#pragma once
// Pictures drawn in code for tests of the image layer and above, as sprites or BMP files.
#include <functional>
#include <string>

#include "image/colour.h"
#include "image/sprites.h"
#include "tests/support/files.h"

namespace fixtures {

Picture makePicture(int width, int height, const std::function<Colour(int x, int y)>& colourAt);
void writeBmp(const std::string& path, const Picture& picture);
Sprite spriteFrom(const Picture& picture);

}  // namespace fixtures
