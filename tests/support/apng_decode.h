/*
 * Walks the file chunk by chunk and collects what it finds in one DecodedApng, returning at the
 * first error with the reason in its error field. An fcTL opens a frame, the IDAT or fdAT chunks
 * after it gather that frame's compressed bytes, and the next fcTL or IEND closes it. Closing
 * inflates the bytes to exactly the expected size, undoes the filters and turns samples or palette
 * indexes into pixels. Chunk order therefore matters throughout: the palette must be complete
 * before the first frame opens, and fcTL and fdAT share one running sequence number.
 */
#pragma once
// An animated PNG decoder written from the format, apart from the writer: CRCs, chunk order,
// sequence numbers, the frame count and every frame's control fields, then each frame's stream
// inflated and unfiltered. For tests that read back what the writer or the batch command wrote.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace apng_decode {

// One frame as stored: pixels covers only its own width by height, row by row from the top. The
// offsets, dispose and blend are recorded but not applied, so a test that wants the displayed
// picture must compose the frames itself.
struct DecodedFrame {
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    std::uint16_t delayNumerator = 0, delayDenominator = 0;
    std::uint8_t dispose = 0, blend = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

struct DecodedApng {
    std::string error;  // empty when the file is sound
    std::uint32_t width = 0, height = 0;
    std::uint8_t colourType = 0;
    bool trns = false;
    // As acTL declares them; the frame count is compared with the frames really decoded only after
    // IEND.
    std::uint32_t frameCount = 0, plays = 0;  // acTL
    std::vector<DecodedFrame> frames;
    // In file order, added once the CRC holds and before the chunk's content is checked, so after
    // a content error the last entry is the offending chunk.
    std::vector<std::string> chunkTypes;
};

inline std::uint32_t be32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline std::uint16_t be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The whole zlib stream, exactly `size` bytes, nothing after its end.
inline std::optional<std::vector<std::uint8_t>> inflateExactly(const std::vector<std::uint8_t>& z, std::size_t size)
{
    // The spare byte lets a stream that is too long show itself: total_out then reaches size + 1
    // and the check below refuses it.
    std::vector<std::uint8_t> out(size + 1);
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return std::nullopt;
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = static_cast<uInt>(z.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&s, Z_FINISH);
    // Z_STREAM_END also means that zlib's own checksum matched; input left over means bytes after
    // the stream's end.
    const bool whole = status == Z_STREAM_END && s.avail_in == 0 && s.total_out == size;
    inflateEnd(&s);
    if (!whole) return std::nullopt;
    out.resize(size);
    return out;
}

inline int paeth(int a, int b, int c)
{
    // Picks the neighbour nearest to a + b - c, ties going to a, then b. For a = 10, b = 20, c =
    // 12 the estimate is 18, the distances are 8, 2 and 6, and the result is b, 20.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The scanlines of a frame undone, any of the five filters, into 0xAARRGGBB pixels.
inline std::optional<std::vector<std::uint32_t>> unfilter(const std::vector<std::uint8_t>& lines, const DecodedApng& file,
                                                  const std::vector<std::uint32_t>& palette, std::uint32_t width,
                                                  std::uint32_t height)
{
    // Bytes per pixel is also the distance back to the left neighbour. Each stored line has one
    // filter byte in front, so an RGBA frame 3 pixels wide has 12 bytes a row and 13 a line.
    const std::size_t bpp = file.colourType == 6 ? 4 : file.colourType == 2 ? 3 : 1, rowBytes = bpp * width;
    // The row above the first one counts as zeros.
    std::vector<std::uint8_t> above(rowBytes, 0), row(rowBytes);
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = &lines[y * (1 + rowBytes)];
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The left, upper and upper-left bytes, already unfiltered; those left of the
            // picture's edge are 0.
            const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
            const int predicted = in[0] == 0 ? 0 : in[0] == 1 ? a : in[0] == 2 ? b : in[0] == 3 ? (a + b) / 2 : paeth(a, b, c);
            if (in[0] > 4) return std::nullopt;
            // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<std::uint8_t>(in[1 + i] + predicted);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &row[x * bpp];
            if (bpp == 1) {
                // An indexed frame in a file without PLTE ends here too, as the palette is then
                // empty.
                if (p[0] >= palette.size()) return std::nullopt;
                pixels.push_back(palette[p[0]]);
            } else {
                const std::uint32_t alpha = bpp == 4 ? p[3] : 0xFF;
                pixels.push_back(alpha << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
            }
        }
        // The finished row becomes the one above; the old contents left in row are overwritten
        // before they are read.
        row.swap(above);
    }
    return pixels;
}

// Reads an animated PNG of 8-bit indexed, RGB or RGBA frames, as a browser would, and says the
// first thing wrong with it.
inline DecodedApng decodeApng(const std::vector<std::uint8_t>& file)
{
    DecodedApng out;
    // Returns a copy of all that was read so far, so frames decoded before the error stay
    // available.
    const auto fail = [&out](const std::string& why) {
        out.error = why;
        return out;
    };
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) return fail("no signature");
    std::vector<std::uint32_t> palette;
    std::uint32_t nextSequence = 0;
    bool seenActl = false, seenIdat = false, seenEnd = false;
    std::vector<std::uint8_t> stream;  // of the current frame
    std::optional<DecodedFrame> current;
    // Closes the open frame, if there is one, and returns an empty string on success. Before the
    // first fcTL nothing is open and that is no error. The frame is pushed last, so the size of
    // out.frames in the messages is the index of the failing frame.
    const auto endFrame = [&]() -> std::string {
        if (!current) return "";
        if (stream.empty()) return "a frame without data";
        const std::size_t bpp = out.colourType == 6 ? 4 : out.colourType == 2 ? 3 : 1;
        const auto lines = inflateExactly(stream, current->height * (1 + bpp * current->width));
        if (!lines) return "frame " + std::to_string(out.frames.size()) + ": the stream does not inflate to its scanlines";
        const auto pixels = unfilter(*lines, out, palette, current->width, current->height);
        if (!pixels) return "frame " + std::to_string(out.frames.size()) + ": a bad filter or index";
        current->pixels = *pixels;
        out.frames.push_back(*current);
        current.reset();
        stream.clear();
        return "";
    };
    for (std::size_t at = 8; at < file.size();) {
        if (seenEnd) return fail("bytes after IEND");
        // A chunk has 12 bytes besides its data: length, type and CRC, four each. This check also
        // keeps the subtraction two lines below from wrapping round.
        if (file.size() - at < 12) return fail("a chunk cut short");
        const std::uint32_t length = be32(&file[at]);
        if (file.size() - at - 12 < length) return fail("a chunk longer than the file");
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from the type on.
        if (be32(data + length) != crc32(0, &file[at + 4], length + 4)) return fail(type + ": bad CRC");
        out.chunkTypes.push_back(type);
        at += 12 + length;
        // With IHDR certain to be first, the IDAT branch can look up the chunk before it without a
        // bounds check.
        if (out.chunkTypes.size() == 1 && type != "IHDR") return fail("the first chunk is " + type);
        if (type == "IHDR") {
            if (out.chunkTypes.size() != 1 || length != 13) return fail("a bad IHDR");
            out.width = be32(data), out.height = be32(data + 4), out.colourType = data[9];
            if (data[8] != 8 || (out.colourType != 2 && out.colourType != 3 && out.colourType != 6) || data[10] || data[11] || data[12])
                return fail("IHDR: not 8-bit indexed, RGB or RGBA without interlace");
        } else if (type == "acTL") {
            if (seenActl || seenIdat || length != 8) return fail("acTL twice, after IDAT or of a bad size");
            seenActl = true;
            out.frameCount = be32(data), out.plays = be32(data + 4);
        } else if (type == "PLTE") {
            if (seenIdat || current || length % 3 || length == 0 || length > 768) return fail("a bad or late PLTE");
            for (std::uint32_t i = 0; i < length; i += 3)
                palette.push_back(0xFF000000u | std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2]);
        } else if (type == "tRNS") {
            if (seenIdat || current || palette.empty() || length > palette.size()) return fail("a bad or late tRNS");
            out.trns = true;
            // tRNS may be shorter than the palette; the remaining entries stay opaque. An alpha of
            // 0x80 turns 0xFF102030 into 0x80102030.
            for (std::uint32_t i = 0; i < length; ++i) palette[i] = (palette[i] & 0xFFFFFF) | std::uint32_t{data[i]} << 24;
        } else if (type == "fcTL") {
            if (!seenActl) return fail("fcTL before acTL");
            // The previous frame must be closed before current is replaced; one that got no data
            // is reported here.
            if (const std::string why = endFrame(); !why.empty()) return fail(why);
            if (length != 26) return fail("fcTL of a bad size");
            // The counter is shared with fdAT, while IDAT carries no number: fcTL 0, IDAT, fcTL 1,
            // fdAT 2, fcTL 3, fdAT 4.
            if (be32(data) != nextSequence++) return fail("fcTL out of sequence");
            DecodedFrame frame;
            frame.width = be32(data + 4), frame.height = be32(data + 8), frame.x = be32(data + 12), frame.y = be32(data + 16);
            frame.delayNumerator = be16(data + 20), frame.delayDenominator = be16(data + 22);
            frame.dispose = data[24], frame.blend = data[25];
            if (frame.width == 0 || frame.height == 0 || frame.x + frame.width > out.width || frame.y + frame.height > out.height)
                return fail("a frame outside the picture");
            // No IDAT yet means this is the first frame, whose data is the still image and so must
            // fill the picture.
            if (!seenIdat && (frame.width != out.width || frame.height != out.height || frame.x || frame.y))
                return fail("the first frame is not the whole picture");
            current = frame;
        } else if (type == "IDAT") {
            // The first frame's data: only just after its fcTL, or after IDAT.
            const std::string& before = out.chunkTypes[out.chunkTypes.size() - 2];
            if (!current || !out.frames.empty() || (before != "fcTL" && before != "IDAT")) return fail("IDAT out of place");
            seenIdat = true;
            // Several IDAT chunks are pieces of one zlib stream, split at arbitrary points, so
            // they are joined before inflating.
            stream.insert(stream.end(), data, data + length);
        } else if (type == "fdAT") {
            // Four bytes of sequence number and at least one of data. A frame already in
            // out.frames shows that the open one is not the first.
            if (!seenIdat || !current || out.frames.empty() || length < 5) return fail("fdAT out of place or empty");
            if (be32(data) != nextSequence++) return fail("fdAT out of sequence");
            stream.insert(stream.end(), data + 4, data + length);
        } else if (type == "IEND") {
            if (length != 0) return fail("IEND with data");
            // No fcTL follows the last frame, so IEND closes it; the count check after the loop
            // relies on this.
            if (const std::string why = endFrame(); !why.empty()) return fail(why);
            seenEnd = true;
        } else {
            return fail("an unexpected chunk " + type);
        }
    }
    if (!seenEnd) return fail("no IEND");
    if (!seenActl) return fail("no acTL");
    if (out.frameCount != out.frames.size()) return fail("acTL counts " + std::to_string(out.frameCount) + " frames");
    return out;
}

}  // namespace apng_decode
