/*
 * Writes several frames as one PNG in two passes over the caller's rows. The first pass settles
 * the colour type and the shared palette, which the file's head needs before any frame data; the
 * second encodes frame after frame into the sink. writeApng checks the arguments and hands a
 * single frame to the still writer, and encodeApng feeds it from pictures in memory. One sequence
 * counter runs through the animation's chunks, so frames must be written in order. A failure on
 * the way leaves the sink with an incomplete file.
 */
#include "image/apng_write.h"

#include <algorithm>
#include <memory>
#include <new>

#include "image/pixel_format.h"
#include "image/png_encoder.h"
#include "platform/pixel_memory.h"

using namespace png_encoder;

namespace {

// The delay's denominator: delays are whole milliseconds.
constexpr std::uint16_t kDelayPerSecond = 1000;

// The colour type of all frames together, and the one palette of an indexed file: the still
// writer's first pass run over every frame in turn with one palette.
Kind findFramesPalette(const Bands& bands, int frames, const ApngRows& rows, std::uint32_t* pixels, Palette& palette)
{
    const std::size_t bandPixels = static_cast<std::size_t>(bands.rows) * static_cast<std::size_t>(bands.width);
    const std::unique_ptr<std::uint8_t[]> indices(new std::uint8_t[bandPixels]);  // not kept: found again per frame
    bool indexed = true;
    for (int frame = 0; frame < frames; ++frame)
        for (int first = 0; first < bands.height; first += bands.rows) {
            const int count = std::min(bands.rows, bands.height - first);
            rows(frame, first, count, pixels);
            const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.width);
            // The palette keeps growing from band to band and frame to frame. Once a band does not
            // fit, `indexed` stays false and later bands get the opacity test alone.
            if (indexed) indexed = indexPixels(palette, pixels, n, indices.get()) == n;
            if (!indexed && !allOpaque(pixels, n)) return Kind::rgba;
        }
    if (indexed) return Kind::indexed;
    // Bands that fitted the palette skipped the opacity test, so their translucent colours show up
    // only here. Without this loop a half-clear first frame followed by opaque frames of many
    // colours would be written as RGB and lose its alpha.
    for (int i = 0; i < palette.count; ++i)
        if (palette.entries[static_cast<std::size_t>(i)] >> 24 != 0xFF) return Kind::rgba;
    return Kind::rgb;
}

// Frame `frame`'s pixels as indices into the finished palette; false for a colour it lacks
// (rows that changed between the passes).
bool indexFrame(const Bands& bands, int frame, const ApngRows& rows, const Palette& palette, std::uint32_t* pixels,
                std::uint8_t* indices)
{
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(frame, first, count, pixels);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.width);
        std::uint32_t last = 0;
        int lastIndex = -1;
        for (std::size_t i = 0; i < n; ++i) {
            // A run of one colour reuses the last lookup. The test for a negative lastIndex forces
            // a lookup for the first pixel, which may be 0 and so equal the starting value of
            // `last`.
            if (pixels[i] != last || lastIndex < 0) {
                lastIndex = palette.index[slotOf(palette, pixels[i])];
                // Checked before the cast below, which would turn a negative index into a
                // valid-looking byte.
                if (lastIndex < 0) return false;
                last = pixels[i];
            }
            *indices++ = static_cast<std::uint8_t>(lastIndex);
        }
    }
    return true;
}

// acTL: the number of frames, and 0 plays: a loop without end.
std::vector<std::uint8_t> animationControl(int frames)
{
    std::uint8_t data[8] = {};
    put32(data, static_cast<std::uint32_t>(frames));
    std::vector<std::uint8_t> chunk;
    addChunk(chunk, "acTL", data, sizeof data);
    return chunk;
}

// fcTL: the frame covers the whole picture for its delay, and replaces what was there (dispose
// op 0 none, blend op 0 source).
std::vector<std::uint8_t> frameControl(std::uint32_t sequence, int width, int height, int delayMs)
{
    // Starts as zeros, so the offsets at bytes 12 to 19 and the two ops at 24 and 25 need no
    // writing.
    std::uint8_t data[26] = {};
    put32(data, sequence);
    put32(data + 4, static_cast<std::uint32_t>(width));
    put32(data + 8, static_cast<std::uint32_t>(height));
    // x and y offsets stay 0
    data[20] = static_cast<std::uint8_t>(delayMs >> 8);
    // The delay is a 16-bit numerator, high byte first: 300 ms is 0x012C, stored as 1 and 44.
    data[21] = static_cast<std::uint8_t>(delayMs);
    data[22] = static_cast<std::uint8_t>(kDelayPerSecond >> 8);
    data[23] = static_cast<std::uint8_t>(kDelayPerSecond & 0xFF);
    std::vector<std::uint8_t> chunk;
    addChunk(chunk, "fcTL", data, sizeof data);
    return chunk;
}

bool writeFrames(int width, int height, std::span<const int> delaysMs, const ApngRows& rows, const PngSink& sink,
                 const PngDeflate& split)
{
    const Bands bands = bandsOf(width, height);
    const int frames = static_cast<int>(delaysMs.size());
    const std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[static_cast<std::size_t>(bands.rows) * static_cast<std::size_t>(width)]);
    const auto palette = std::make_unique<Palette>();
    const Kind kind = findFramesPalette(bands, frames, rows, pixels.get(), *palette);

    // acTL goes right after IHDR, before PLTE and the first frame's data.
    std::vector<std::uint8_t> head = fileHead(width, height, kind, *palette);
    // The signature's 8 bytes, then IHDR with 13 bytes of data and 12 for its length, type and
    // checksum: acTL goes in at byte 33.
    constexpr std::size_t kSignatureAndHeader = 8 + 12 + 13;
    const std::vector<std::uint8_t> control = animationControl(frames);
    head.insert(head.begin() + kSignatureAndHeader, control.begin(), control.end());
    if (!sink(head.data(), head.size())) return false;

    // An indexed frame is turned into indices as a whole before it is compressed, one byte a
    // pixel; the other kinds need no such buffer.
    PixelVector<std::uint8_t> indices(kind == Kind::indexed ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0);
    const IndexRemap noRemap;
    // One count over fcTL and fdAT chunks together, from 0.
    std::uint32_t sequence = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const std::vector<std::uint8_t> fctl = frameControl(sequence++, width, height, delaysMs[static_cast<std::size_t>(frame)]);
        if (!sink(fctl.data(), fctl.size())) return false;
        if (kind == Kind::indexed && !indexFrame(bands, frame, rows, *palette, pixels.get(), indices.data())) return false;
        const PngRows frameRows = [&rows, frame](int first, int count, std::uint32_t* to) { rows(frame, first, count, to); };
        // The first frame is the image a still reader shows: IDAT; the others fdAT.
        const DataChunks into = frame == 0 ? DataChunks{} : DataChunks{"fdAT", &sequence};
        if (!writeImageData(bands, frameRows, pixels.get(), kind, indices.data(), noRemap, split, sink, into)) return false;
    }
    // The closing chunk has no data, so its bytes are the same in every PNG.
    static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return sink(kEnd, sizeof kEnd);
}

}  // namespace

bool writeApng(int width, int height, std::span<const int> delaysMs, const ApngRows& rows, const PngSink& sink,
               const PngDeflate& deflate)
{
    if (delaysMs.empty() || delaysMs.size() > static_cast<std::size_t>(kMostApngFrames)) return false;
    // fcTL has two bytes for the delay, so a larger one would lose its high bits there.
    if (std::any_of(delaysMs.begin(), delaysMs.end(), [](int ms) { return ms < 1 || ms > kMostApngDelayMs; })) return false;
    if (delaysMs.size() == 1)
        return writePng(width, height, [&rows](int first, int count, std::uint32_t* to) { rows(0, first, count, to); }, sink, deflate);
    // Widened before multiplying: 65536 x 65536 would overflow an int.
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPngWritePixels) return false;
    try {
        return writeFrames(width, height, delaysMs, rows, sink, deflate);
    } catch (const std::bad_alloc&) {
        // Only a lack of memory becomes false; other exceptions, such as those from the caller's
        // rows or sink, pass through.
        return false;
    }
}

std::vector<std::uint8_t> encodeApng(std::span<const ApngPicture> frames)
{
    if (frames.empty()) return {};
    const int width = frames[0].picture.width, height = frames[0].picture.height;
    std::vector<int> delays;
    for (const ApngPicture& frame : frames) {
        // The pixel count is checked as well as the size, because the rows function below indexes
        // the pixels without a bounds check.
        if (frame.picture.width != width || frame.picture.height != height ||
            frame.picture.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
            return {};
        delays.push_back(frame.delayMs);
    }
    std::vector<std::uint8_t> bytes;
    const ApngRows rows = [&frames, width](int frame, int first, int count, std::uint32_t* to) {
        const Picture& picture = frames[static_cast<std::size_t>(frame)].picture;
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
        // Alpha is set to full here, so the frames end up indexed or RGB, never RGBA.
        for (std::size_t i = 0; i < n; ++i) to[i] = 0xFF000000u | pixelFromColour(picture.pixels[from + i]);
    };
    const PngSink append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    // `bytes` may already hold part of a file at this point, so an empty vector is returned in its
    // place.
    if (!writeApng(width, height, delays, rows, append)) return {};
    return bytes;
}
