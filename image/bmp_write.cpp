#include "image/bmp_write.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/pixel_format.h"

namespace {

template <typename Bytes>
void put16(Bytes& out, std::size_t at, std::uint32_t v)
{
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
}
template <typename Bytes>
void put32(Bytes& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// One row of the file from pixels given as 0x00RRGGBB by rgbAt(x), padding zeroed.
template <typename RgbAt>
void encodeRow(int width, std::size_t rowBytes, RgbAt rgbAt, std::uint8_t* row)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // 0x00RRGGBB in memory is blue, green, red, 0: four pixels' three bytes each packed
        // into three words; the rest of the row byte by byte below.
        for (; x + 4 <= width; x += 4) {
            const std::uint32_t p0 = rgbAt(x), p1 = rgbAt(x + 1), p2 = rgbAt(x + 2), p3 = rgbAt(x + 3);
            // Each word stored on its own: one wide copy of words just built stalls the store.
            const std::uint32_t w0 = (p0 & 0xFFFFFF) | p1 << 24, w1 = (p1 >> 8 & 0xFFFF) | p2 << 16,
                                w2 = (p2 >> 16 & 0xFF) | p3 << 8;
            std::memcpy(row + 3 * x, &w0, 4);
            std::memcpy(row + 3 * x + 4, &w1, 4);
            std::memcpy(row + 3 * x + 8, &w2, 4);
        }
    }
    for (; x < width; ++x) {
        const std::uint32_t p = rgbAt(x);
        row[3 * x] = p & 0xFF;  // blue
        row[3 * x + 1] = (p >> 8) & 0xFF;
        row[3 * x + 2] = (p >> 16) & 0xFF;
    }
    for (std::size_t at = static_cast<std::size_t>(width) * 3; at < rowBytes; ++at) row[at] = 0;
}

// The file for a width x height image; rgbAt(x, y) gives a pixel as 0x00RRGGBB.
template <typename RgbAt>
std::vector<std::uint8_t> encode(int width, int height, RgbAt rgbAt)
{
    const std::size_t rowBytes = bmp24RowBytes(width);
    std::vector<std::uint8_t> out(kBmp24Headers + rowBytes * height);
    const std::array<std::uint8_t, kBmp24Headers> headers = bmp24Headers(width, height);
    std::copy(headers.begin(), headers.end(), out.begin());
    for (int y = 0; y < height; ++y)
        encodeRow(width, rowBytes, [&](int x) { return rgbAt(x, y); },
                  out.data() + kBmp24Headers + rowBytes * (height - 1 - y));
    return out;
}

}  // namespace

std::size_t bmp24RowBytes(int width)
{
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

std::array<std::uint8_t, kBmp24Headers> bmp24Headers(int width, int height)
{
    std::array<std::uint8_t, kBmp24Headers> out{};
    const std::size_t dataBytes = bmp24RowBytes(width) * height;
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(kBmp24Headers + dataBytes));
    put32(out, 10, kBmp24Headers);
    put32(out, 14, 40);
    put32(out, 18, static_cast<std::uint32_t>(width));
    put32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(out, 26, 1);                                    // planes
    put16(out, 28, 24);                                   // bits per pixel
    put32(out, 34, static_cast<std::uint32_t>(dataBytes));  // compression 0 stays 0
    return out;
}

void encodeBmp24Rows(int width, int count, const std::uint32_t* rows, std::uint8_t* to)
{
    const std::size_t rowBytes = bmp24RowBytes(width);
    for (int j = 0; j < count; ++j) {
        const std::uint32_t* row = rows + static_cast<std::size_t>(count - 1 - j) * width;
        encodeRow(width, rowBytes, [row](int x) { return row[x]; }, to + rowBytes * j);
    }
}

std::vector<std::uint8_t> encodeBmp24(const Picture& picture)
{
    return encode(picture.width, picture.height, [&](int x, int y) { return pixelFromColour(picture.at(x, y)); });
}

std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows)
{
    return encode(width, height, [&](int x, int y) { return rows[static_cast<std::size_t>(y) * width + x]; });
}
