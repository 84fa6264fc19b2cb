/*
 * Builds BMP bytes in two steps: rows() packs pixel values into padded rows, and build() puts
 * headers, masks and palette in front of them. The info header, masks and palette are collected
 * first, because the file header that precedes them needs their total length. Fields go out as the
 * Spec gives them, without a check, so contradictory ones make an invalid file.
 */
#include "tests/support/bmp_builder.h"

namespace bmp_builder {

namespace {

// Lowest byte first: put(out, 0x1234, 2) appends 0x34, then 0x12. Higher bytes are dropped, and a
// negative height keeps its two's complement bits.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> build(const Spec& s)
{
    std::vector<std::uint8_t> header;
    put(header, s.headerSize, 4);
    if (s.headerSize == 12) {
        put(header, static_cast<std::uint32_t>(s.width), 2);
        put(header, static_cast<std::uint32_t>(s.height), 2);
        put(header, 1, 2);
        put(header, s.bitsPerPixel, 2);
    } else {
        put(header, static_cast<std::uint32_t>(s.width), 4);
        put(header, static_cast<std::uint32_t>(s.height), 4);
        put(header, 1, 2);
        put(header, s.bitsPerPixel, 2);
        put(header, s.compression, 4);
        put(header, static_cast<std::uint32_t>(s.pixelData.size()), 4);
        put(header, 0, 4);
        put(header, 0, 4);
        put(header, s.coloursUsed, 4);
        put(header, 0, 4);
        // Longer headers hold the masks, then zeros for the rest (colour space and so on).
        for (std::size_t i = 0; s.headerSize > 40 && i < 4 && 40 + 4 * i < s.headerSize; ++i)
            put(header, i < s.masks.size() ? s.masks[i] : 0, 4);
        // A 52-byte header has taken three masks by now and longer ones four. The resize pads up
        // to the stated size, and cuts a header stated shorter than the 40 bytes written.
        header.resize(s.headerSize, 0);
        if (s.headerSize == 40)
            for (std::uint32_t mask : s.masks) put(header, mask, 4);
    }
    for (std::uint32_t colour : s.palette) put(header, colour, s.headerSize == 12 ? 3 : 4);

    std::vector<std::uint8_t> out = {'B', 'M'};
    const std::uint32_t offset = s.pixelOffset.value_or(static_cast<std::uint32_t>(14 + header.size()));
    put(out, static_cast<std::uint32_t>(14 + header.size() + s.pixelData.size()), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), s.pixelData.begin(), s.pixelData.end());
    return out;
}

std::vector<std::uint8_t> rows(int width, int rowCount, int bitsPerPixel,
                               const std::function<std::uint32_t(int x, int row)>& stored)
{
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    for (int row = 0; row < rowCount; ++row) {
        std::vector<std::uint8_t> line(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = stored(x, row);
            if (bitsPerPixel < 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel;
                // The leftmost pixel takes the high bits: at 4 bits, x = 1 gives bit 4 and shift
                // 0, the low half.
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bitsPerPixel - bit % 8));
            } else {
                for (int i = 0; i < bitsPerPixel / 8; ++i)
                    line[static_cast<std::size_t>(x) * (bitsPerPixel / 8) + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

}  // namespace bmp_builder
