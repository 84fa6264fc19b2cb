#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/pixel_format.h"
#include "platform/pixel_memory.h"
#include "platform/result.h"
#include "image/colour.h"

// The sprite facility. A sprite is a value that owns its pixels (8 bits per channel, the drawing
// area's format) and frees them when it goes; black is every sprite's colour key.
struct Sprite {
    int width = 0;
    int height = 0;
    PixelVector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row, no padding

    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// The image file formats we read and write.
enum class ImageFormat { bmp, png };

// What a loaded file said beyond its pixels.
struct ImageFileFacts {
    ImageFormat format = ImageFormat::bmp;
    std::vector<bool> opaque;  // PNG: per pixel, alpha 128 or more; BMP: empty
    std::int64_t halfTransparent = 0;  // PNG: pixels with alpha from 1 to 254, read as `opaque` says
};

// Loads a BMP or a PNG file, whichever its first bytes say it is, whatever its name. A failure
// when the file is missing, unreadable, neither, damaged, or claims more pixels than it holds or
// than memory allows, its message the cause as the reading or decoding found it
// (image_failure.h). A pixel with alpha below 128 loads as black.
Result<Sprite> LoadSpriteImage(const std::string& path, ImageFileFacts* facts = nullptr);

// A new sprite, black all over; nothing for a size below 1 x 1 or above the pixel cap, or
// without memory.
std::optional<Sprite> CreateSprite(int width, int height);

inline bool SpriteExists(const Sprite& sprite)
{
    return sprite.width > 0 && sprite.height > 0;
}

// Reads outside the sprite answer kInvalidColour; writes outside do nothing.
inline bool insideSprite(const Sprite& sprite, int x, int y)
{
    // Unsigned compares: negative coordinates fail too.
    return static_cast<unsigned>(x) < static_cast<unsigned>(sprite.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(sprite.height);
}

inline Colour ReadPixel(const Sprite& sprite, int x, int y)
{
    if (!insideSprite(sprite, x, y)) return kInvalidColour;
    return colourFromPixel(sprite.row(y)[x]);
}

// ReadPixel(sprite, x, y) for x from 0 to count - 1, into to[0] to to[count - 1].
inline void ReadPixelRow(const Sprite& sprite, int y, int count, Colour* to)
{
    int inside = 0;
    if (static_cast<unsigned>(y) < static_cast<unsigned>(sprite.height)) {
        inside = std::min(count, sprite.width);
        const std::uint32_t* row = sprite.row(y);
        for (int x = 0; x < inside; ++x) to[x] = colourFromPixel(row[x]);
    }
    std::fill(to + inside, to + count, kInvalidColour);
}

inline void WritePixel(Sprite& sprite, int x, int y, Colour colour)
{
    if (insideSprite(sprite, x, y)) sprite.row(y)[x] = pixelFromColour(colour);
}

// A copy of the sprite's pixels as colours.
Picture SpritePicture(const Sprite& sprite);
