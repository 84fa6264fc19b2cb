#pragma once
// PNG files of any kind, valid or not: ordinary ones through libspng's encoder, odd ones chunk by
// chunk with zlib streams made here; for the decoder tests, the export tests and the fuzz corpus.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace png_builder {

// IHDR colour types.
constexpr std::uint8_t kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6;

// Samples per pixel of the colour type: 1 (grey, indexed), 2, 3 or 4.
int channels(std::uint8_t colourType);

struct Image {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t colourType = kRgb;
    std::uint8_t bitDepth = 8;
    bool interlaced = false;  // Adam7
    // channels() samples a pixel, row by row from the top, each as stored (an index for indexed
    // images), below 2^bitDepth.
    std::vector<std::uint16_t> samples{};
    std::vector<std::array<std::uint8_t, 3>> palette{};  // PLTE
    std::vector<std::uint8_t> paletteAlpha{};            // tRNS of an indexed image
    std::optional<std::array<std::uint16_t, 3>> key{};   // tRNS of grey (key[0]) or RGB
};

// The image through libspng's encoder (samples given in the PNG's own layout, SPNG_FMT_PNG).
// Throws std::runtime_error when the encoder refuses it.
std::vector<std::uint8_t> encode(const Image& image);

// The image's filtered scanlines (filter type 0 on every row), the seven passes one after the
// other when interlaced: what IDAT inflates to.
std::vector<std::uint8_t> scanlines(const Image& image);

// A zlib stream of the bytes.
std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& bytes, int level = 9);

// A zlib stream of count zero bytes, compressed a megabyte at a time: a small chunk that
// inflates to a huge one.
std::vector<std::uint8_t> zlibStreamOfZeros(std::size_t count);

struct Chunk {
    std::string type;  // four letters
    std::vector<std::uint8_t> data{};
    std::optional<std::uint32_t> crc{};  // nothing: the right CRC
};

// The signature, then each chunk as length, type, data and CRC.
std::vector<std::uint8_t> assemble(const std::vector<Chunk>& chunks);

// The chunks of a file made by assemble() or encode(), each with the CRC it had. Throws on
// bytes that are not such a file.
std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& png);

// The file built by hand: IHDR, PLTE and tRNS as the image says, one IDAT holding
// zlibStream(scanlines(image)), IEND.
std::vector<Chunk> handMadeChunks(const Image& image);

// The chunks with extra inserted right before the first chunk of type before.
std::vector<Chunk> insertedBefore(std::vector<Chunk> chunks, const std::string& before, const std::vector<Chunk>& extra);

// Big-endian fields.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value);
void put16(std::vector<std::uint8_t>& out, std::uint16_t value);

Chunk ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType,
           bool interlaced = false);
Chunk gama(std::uint32_t gammaTimes100000);
Chunk srgb(std::uint8_t renderingIntent);
Chunk chrm(const std::array<std::uint32_t, 8>& whiteRedGreenBlueTimes100000);
// A compressed chunk: keyword, a zero byte, compression method 0, then the stream.
Chunk iccp(const std::string& name, const std::vector<std::uint8_t>& compressedProfile);
Chunk ztxt(const std::string& keyword, const std::vector<std::uint8_t>& compressedText);
Chunk text(const std::string& keyword, const std::string& value);

// A small RGB display profile: a 128-byte header with its signature and sizes, no tags.
std::vector<std::uint8_t> smallIccProfile();

// Animation chunks: the animation's frame count and plays, a frame's control chunk, and frame
// data (a sequence number before the zlib stream).
Chunk actl(std::uint32_t frames, std::uint32_t plays);
Chunk fctl(std::uint32_t sequence, std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y);
Chunk fdat(std::uint32_t sequence, const std::vector<std::uint8_t>& zlib);

// CRC-32 of the chunk's type and data, as stored after them.
std::uint32_t crcOf(const Chunk& chunk);

// A decode that keeps the file's alpha, as any viewer sees it: 8-bit R, G, B, A a pixel, tRNS
// applied, 16-bit samples taken by their high byte. Nothing when libspng refuses the file.
struct Rgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba{};
};
std::optional<Rgba8> decodeRgba8(const std::vector<std::uint8_t>& png);

}  // namespace png_builder
