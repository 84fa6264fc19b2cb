#include "image/sprites.h"

#include <new>
#include <vector>

#include "image/bmp_read.h"
#include "image/bmp_write.h"
#include "platform/file_io.h"
#include "image/png_read.h"

std::optional<Sprite> LoadSpriteImage(const std::string& path, ImageFileFacts* facts)
{
    try {
        // A file longer than the largest image we accept could hold is refused unread.
        const PixelVector<std::uint8_t> bytes = readWholeFile(path, 64 + kMaxImagePixels * 4 + 1024 * 4);
        const bool png = looksLikePng(bytes.data(), bytes.size());
        std::optional<DecodedImage> decoded = png ? decodePng(bytes.data(), bytes.size()) : decodeBmp(bytes.data(), bytes.size());
        if (!decoded) return std::nullopt;
        if (facts) *facts = {png ? ImageFormat::png : ImageFormat::bmp, std::move(decoded->opaque)};
        return Sprite{decoded->width, decoded->height, std::move(decoded->pixels)};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<Sprite> CreateSprite(int width, int height)
{
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxImagePixels) return std::nullopt;
    try {
        Sprite sprite{width, height, {}};
        sprite.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        return sprite;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Picture SpritePicture(const Sprite& sprite)
{
    Picture picture{sprite.width, sprite.height, std::vector<Colour>(sprite.pixels.size())};
    std::transform(sprite.pixels.begin(), sprite.pixels.end(), picture.pixels.begin(), colourFromPixel);
    return picture;
}

bool SaveSpriteBmp(const Sprite& sprite, const std::string& path)
{
    if (!SpriteExists(sprite)) return false;
    try {
        return writeFileBytes(path, encodeBmp24(sprite.width, sprite.height, sprite.pixels.data()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}
