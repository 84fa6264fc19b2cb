#include "image/sprites.h"

#include <algorithm>
#include <new>
#include <vector>

#include "image/bmp_read.h"
#include "image/image_failure.h"
#include "platform/file_io.h"
#include "image/png_read.h"

namespace {

// The first piece of an image file read, and the size of each piece of a BMP file's rows after
// it: small enough to stay in the cache and be reused for the whole file.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

}  // namespace

Result<Sprite> LoadSpriteImage(const std::string& path, ImageFileFacts* facts)
{
    try {
        // A file longer than the largest image we accept could hold is refused unread. A BMP
        // file's rows are decoded as they are read; a PNG file is read whole first.
        std::optional<Result<DecodedImage>> decoded;
        bool png = false;
        FileNotRead unread;
        const bool opened = readFileInPieces(path, 64 + kMaxImagePixels * 4 + 1024 * 4, [&](std::size_t size, const FileBytesReader& next) {
            std::vector<std::uint8_t> first(std::min(size, kPieceBytes));
            if (next(first.data(), first.size()) != first.size()) {
                decoded = Failure{kImageCutShort};  // shorter now than when it was opened
                return true;
            }
            png = looksLikePng(first.data(), first.size());
            if (!png) {
                decoded = decodeBmpInPieces(size, std::move(first), next);
                return true;
            }
            PixelVector<std::uint8_t> bytes(size);
            std::copy(first.begin(), first.end(), bytes.begin());
            decoded = next(bytes.data() + first.size(), size - first.size()) == size - first.size()
                          ? decodePng(bytes.data(), bytes.size())
                          : Result<DecodedImage>(Failure{kImageCutShort});
            return true;
        }, &unread);
        if (!opened) return unreadImage(path, unread);
        if (!*decoded) return decoded->failure();
        DecodedImage& image = **decoded;
        if (facts) *facts = {png ? ImageFormat::png : ImageFormat::bmp, std::move(image.opaque), image.halfTransparent};
        return Sprite{image.width, image.height, std::move(image.pixels)};
    } catch (const std::bad_alloc&) {
        return Failure{kNoMemoryForImage};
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
