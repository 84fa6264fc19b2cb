#pragma once
// BMP files of any kind, valid or not, byte by byte: for the decoder tests and the fuzz corpus.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bmp_builder {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

struct Spec {
    std::uint32_t headerSize = 40;  // 12 (core), 40, 52, 56, 108 or 124
    std::int32_t width = 1;
    std::int32_t height = 1;        // negative: top-down rows
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> palette{};  // 0x00RRGGBB; 3 bytes an entry after a core header, else 4
    std::vector<std::uint32_t> masks{};  // red, green, blue[, alpha]: in the header when it is
                                         // long enough, else right after a 40-byte one
    std::vector<std::uint8_t> pixelData{};
    std::optional<std::uint32_t> pixelOffset{};  // default: right after headers, masks and palette
};

std::vector<std::uint8_t> build(const Spec& spec);

// Uncompressed rows as stored (the first is the bottom row unless the height is negative),
// each padded to four bytes. stored(x, row) gives the raw value: an index or a packed pixel.
std::vector<std::uint8_t> rows(int width, int rowCount, int bitsPerPixel,
                               const std::function<std::uint32_t(int x, int row)>& stored);

}  // namespace bmp_builder
