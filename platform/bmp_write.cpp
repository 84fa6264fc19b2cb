/*
 * Both public overloads pass a pixel-reading lambda to one template, which sizes the whole file
 * first, fills in the headers at fixed offsets and then stores the pixels. The buffer starts as
 * zeros, so header fields and row padding that are not written stay 0.
 */
#include "platform/bmp_write.h"

#include "platform/pixel_format.h"

namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    // Low byte first, whatever the byte order of the machine.
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// The file for a width x height image; rgbAt(x, y) gives a pixel as 0x00RRGGBB.
template <typename RgbAt>
std::vector<std::uint8_t> encode(int width, int height, RgbAt rgbAt)
{
    constexpr std::size_t kHeaders = 14 + 40;
    // Rounds up to a multiple of four: width 5 needs 15 bytes and gets 16, the last one staying 0.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t dataBytes = rowBytes * height;
    std::vector<std::uint8_t> out(kHeaders + dataBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(out.size()));
    put32(out, 10, kHeaders);
    put32(out, 14, 40);
    put32(out, 18, static_cast<std::uint32_t>(width));
    put32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(out, 26, 1);                                    // planes
    put16(out, 28, 24);                                   // bits per pixel
    put32(out, 34, static_cast<std::uint32_t>(dataBytes));  // compression 0 stays 0
    for (int y = 0; y < height; ++y) {
        // The top row goes last: in a 2 x 2 image, with 8-byte rows, y = 0 starts at byte 62 and y
        // = 1 at 54.
        std::uint8_t* row = out.data() + kHeaders + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = rgbAt(x, y);
            row[3 * x] = p & 0xFF;  // blue
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const Picture& picture)
{
    return encode(picture.width, picture.height, [&](int x, int y) { return pixelFromColour(picture.at(x, y)); });
}

std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows)
{
    // Rows follow each other without padding, so the array must hold width * height pixels.
    return encode(width, height, [&](int x, int y) { return rows[static_cast<std::size_t>(y) * width + x]; });
}
