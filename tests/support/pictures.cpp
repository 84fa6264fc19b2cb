/*
 * Builds pictures from a colour function, row by row from the top, and turns them into 24-bit BMP
 * files or into sprites filled pixel by pixel.
 */
#include "tests/support/pictures.h"

#include <stdexcept>

#include "image/bmp_write.h"
#include "platform/file_io.h"

namespace fixtures {

Picture makePicture(int width, int height, const std::function<Colour(int x, int y)>& colourAt)
{
    Picture picture{width, height, {}};
    // The cast comes before the multiplication, so the count is worked out in std::size_t and not
    // in int.
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y) * width + x] = colourAt(x, y);
    return picture;
}

void writeBmp(const std::string& path, const Picture& picture)
{
    if (!writeFileBytes(path, encodeBmp24(picture))) throw std::runtime_error("cannot write " + path);
}

Sprite spriteFrom(const Picture& picture)
{
    Sprite sprite = *CreateSprite(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) WritePixel(sprite, x, y, picture.at(x, y));
    return sprite;
}

}  // namespace fixtures
