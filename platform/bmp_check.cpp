/*
 * Reads the fixed header fields in place and rejects on the first one that fails. Each length
 * check comes before the reads it covers, and the pixel limit comes before the row arithmetic.
 */
#include "platform/bmp_check.h"

namespace {

std::uint32_t u16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened first: as an int, a top byte of 128 or more would not fit after the
    // shift by 24.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

}  // namespace

bool bmpHeaderIsSafe(const std::uint8_t* bytes, std::size_t size)
{
    // 26 is the 14-byte file header plus the 12-byte info header, whose last field ends at byte
    // 25.
    if (!bytes || size < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const std::uint32_t pixelOffset = u32(bytes + 10);
    const std::uint32_t headerSize = u32(bytes + 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bitsPerPixel = 0, compression = kRgb;
    if (headerSize == 12) {
        width = u16(bytes + 18);
        height = u16(bytes + 20);
        bitsPerPixel = u16(bytes + 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (size < 14 + std::size_t{40}) return false;
        width = static_cast<std::int32_t>(u32(bytes + 18));
        height = static_cast<std::int32_t>(u32(bytes + 22));
        bitsPerPixel = u16(bytes + 28);
        compression = u32(bytes + 30);
    } else {
        return false;
    }
    if (height < 0) height = -height;  // top-down rows
    if (width < 1 || height < 1 || width * height > kMaxImagePixels) return false;
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (pixelOffset >= size) return false;
    // Run-length rows have no fixed length, so the size test below cannot apply.
    if (compression == kRle8 || compression == kRle4)
        return (compression == kRle8 ? 8u : 4u) == bitsPerPixel;
    if (compression != kRgb && compression != kBitfields) return false;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return std::int64_t{pixelOffset} + rowBytes * height <= static_cast<std::int64_t>(size);
}
