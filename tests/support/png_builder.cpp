/*
 * Makes PNG bytes from an Image along two paths: encode() hands packed rows to libspng, while
 * handMadeChunks() compresses scanlines() with zlib into a list of chunks that assemble() joins
 * into a file. Between those two steps the list can be changed, for instance with
 * insertedBefore(), and chunksOf() turns finished bytes back into such a list. The functions for
 * single chunks fill in type and data only; length and CRC are added by assemble(). decodeRgba8()
 * reads a file back through libspng. The functions share no changing state, so they can be called
 * in any order.
 */
#include "tests/support/png_builder.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace png_builder {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Lets the unique_ptr free the context on every way out, including the exceptions that check()
// throws.
struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// libspng returns 0 for success; what names the failed step in front of the library's own text.
void check(int error, const char* what)
{
    if (error != 0) throw std::runtime_error(std::string(what) + ": " + spng_strerror(error));
}

// Each byte is widened before its shift: as a plain int, 0x89 shifted by 24 would not fit.
std::uint32_t read32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Adam7: where each pass starts and how far apart its pixels are.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A pass that picks every pixel, so that appendPass serves images without interlacing too.
constexpr Pass kWhole = {0, 0, 1, 1};

// The scanlines of the pixels that the pass picks, each after a filter byte 0.
void appendPass(const Image& image, const Pass& pass, std::vector<std::uint8_t>& out)
{
    const int n = channels(image.colourType);
    const int bits = image.bitDepth;
    // Rounds up the number of steps that fit: with x0 = 4 and dx = 8, a width of 5 gives (5 - 4 +
    // 7) / 8 = 1 column. The comparison comes first because the unsigned subtraction would wrap
    // for a width below x0.
    const std::uint32_t columns = image.width > pass.x0 ? (image.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    const std::uint32_t rows = image.height > pass.y0 ? (image.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (columns == 0 || rows == 0) return;  // an empty pass has no scanlines at all
    // Rounds up to whole bytes: 3 one-sample columns of 4 bits are 12 bits, so 2 bytes. The spare
    // low bits stay zero.
    const std::size_t rowBytes = (std::size_t{columns} * n * bits + 7) / 8;
    for (std::uint32_t r = 0; r < rows; ++r) {
        out.push_back(0);
        std::vector<std::uint8_t> line(rowBytes, 0);
        const std::uint32_t y = pass.y0 + r * pass.dy;
        for (std::uint32_t c = 0; c < columns; ++c) {
            const std::uint32_t x = pass.x0 + c * pass.dx;
            for (int k = 0; k < n; ++k) {
                // Read at the pixel's place in the full image, but written at its place within the
                // pass. at() throws std::out_of_range when samples is too short for the stated
                // size.
                const std::uint16_t v = image.samples.at((std::size_t{y} * image.width + x) * n + k);
                const std::size_t index = std::size_t{c} * n + k;
                if (bits == 16) {
                    // PNG stores 16-bit samples high byte first.
                    line[index * 2] = static_cast<std::uint8_t>(v >> 8);
                    line[index * 2 + 1] = static_cast<std::uint8_t>(v);
                } else if (bits == 8) {
                    line[index] = static_cast<std::uint8_t>(v);
                } else {
                    const std::size_t bit = index * bits;  // packed from the high bit down
                    // With 2 bits, index 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4. The OR
                    // needs the line zeroed beforehand and v below 2^bits; a larger value would
                    // spill into its neighbours.
                    line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
                }
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
}

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& bytes, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) throw std::runtime_error("deflateInit");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    // zlib declares next_in without const by default, but only reads through it.
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Tested after deflateEnd, so that zlib's memory is released before the exception.
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

// The CRC is left empty, which makes assemble() work it out from the data as it is at that time.
Chunk chunk(const char* type, std::vector<std::uint8_t> data)
{
    return Chunk{type, std::move(data), {}};
}

// Keyword, its zero byte, compression method 0, then the stream.
Chunk compressedChunk(const char* type, const std::string& keyword, const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint8_t> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.push_back(0);
    data.insert(data.end(), stream.begin(), stream.end());
    return chunk(type, std::move(data));
}

}  // namespace

// The default covers grey and indexed, and also any colour type PNG does not define, so a
// deliberately wrong IHDR still gets scanlines.
int channels(std::uint8_t colourType)
{
    switch (colourType) {
    case kRgb: return 3;
    case kGreyAlpha: return 2;
    case kRgba: return 4;
    default: return 1;
    }
}

std::vector<std::uint8_t> encode(const Image& image)
{
    const Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ctx* c = context.get();
    if (!c) throw std::runtime_error("spng_ctx_new");
    spng_ihdr header{};
    header.width = image.width;
    header.height = image.height;
    header.bit_depth = image.bitDepth;
    header.color_type = image.colourType;
    header.interlace_method = image.interlaced ? 1 : 0;
    // Has to be set before encoding, since spng_get_png_buffer below relies on the output being
    // kept in memory.
    check(spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1), "encode to buffer");
    check(spng_set_ihdr(c, &header), "spng_set_ihdr");
    if (!image.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(image.palette.size());
        for (std::size_t i = 0; i < image.palette.size(); ++i)
            plte.entries[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2], 0};
        check(spng_set_plte(c, &plte), "spng_set_plte");
    }
    if (!image.paletteAlpha.empty() || image.key) {
        spng_trns trns{};
        // One struct serves both kinds of key: grey is read from gray, RGB from the other three.
        // Both are filled, and the colour type in the header set above decides which of them
        // count.
        if (image.key) {
            trns.gray = (*image.key)[0];
            trns.red = (*image.key)[0];
            trns.green = (*image.key)[1];
            trns.blue = (*image.key)[2];
        }
        trns.n_type3_entries = static_cast<std::uint32_t>(image.paletteAlpha.size());
        std::copy(image.paletteAlpha.begin(), image.paletteAlpha.end(), trns.type3_alpha);
        check(spng_set_trns(c, &trns), "spng_set_trns");
    }
    // SPNG_FMT_PNG takes rows as the file stores them, 16-bit samples in host order.
    const int n = channels(image.colourType);
    // Packed much as in appendPass, but without filter bytes and always as the full image: for an
    // interlaced one, the header flag leaves the split into passes to libspng.
    const std::size_t rowBits = std::size_t{image.width} * n * image.bitDepth;
    const std::size_t rowBytes = (rowBits + 7) / 8;
    std::vector<std::uint8_t> rows(rowBytes * image.height, 0);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::uint8_t* line = rows.data() + rowBytes * y;
        for (std::size_t i = 0; i < std::size_t{image.width} * n; ++i) {
            const std::uint16_t v = image.samples.at(std::size_t{y} * image.width * n + i);
            // Copied in host order and turned round by the encoder, whereas appendPass orders the
            // bytes itself.
            if (image.bitDepth == 16)
                std::memcpy(line + 2 * i, &v, 2);
            else if (image.bitDepth == 8)
                line[i] = static_cast<std::uint8_t>(v);
            else
                line[i * image.bitDepth / 8] |=
                    static_cast<std::uint8_t>(v << (8 - image.bitDepth - i * image.bitDepth % 8));
        }
    }
    // SPNG_ENCODE_FINALIZE also writes the end of the file, so the buffer fetched next is
    // complete.
    check(spng_encode_image(c, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), "spng_encode_image");
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(c, &length, &error);
    // check() ignores 0, so a missing buffer without an error code is reported as -1 to make sure
    // that it throws.
    if (!buffer) check(error ? error : -1, "spng_get_png_buffer");
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    // Once fetched, the buffer belongs to the caller; the context will not free it.
    std::free(buffer);
    return bytes;
}

std::vector<std::uint8_t> scanlines(const Image& image)
{
    std::vector<std::uint8_t> out;
    if (!image.interlaced) {
        appendPass(image, kWhole, out);
    } else {
        for (const Pass& pass : kAdam7) appendPass(image, pass, out);
    }
    return out;
}

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& bytes, int level)
{
    return compressed(bytes, level);
}

std::vector<std::uint8_t> zlibStreamOfZeros(std::size_t count)
{
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit");
    // One block of zeros is fed again and again, so memory use does not grow with count, only with
    // the compressed output.
    const std::vector<std::uint8_t> zeros(std::size_t{1} << 20, 0);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // A count of 2.5 MiB goes in as 1, 1 and 0.5 MiB, the last with Z_FINISH. A count of 0
        // gives one empty piece with Z_FINISH, and so a valid stream of no bytes.
        const std::size_t piece = std::min(count, zeros.size());
        count -= piece;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(piece);
        const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves space. On the last piece it also has to report Z_STREAM_END, or the end of the
        // stream would be missing.
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            result = deflate(&z, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    return out;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The second call carries on from the first result, which gives the CRC of type and data in a row.
// The length field is not part of it, as PNG defines.
std::uint32_t crcOf(const Chunk& c)
{
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.type.data()), static_cast<uInt>(c.type.size()));
    // zlib answers the initial value for a null buffer, so an empty chunk skips the call.
    if (!c.data.empty()) crc = crc32(crc, c.data.data(), static_cast<uInt>(c.data.size()));
    return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> assemble(const std::vector<Chunk>& chunks)
{
    std::vector<std::uint8_t> out(kSignature, kSignature + sizeof kSignature);
    for (const Chunk& c : chunks) {
        put32(out, static_cast<std::uint32_t>(c.data.size()));
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        // A CRC set by the caller is written even if it does not match, which is how a chunk with
        // a bad checksum is made.
        put32(out, c.crc.value_or(crcOf(c)));
    }
    return out;
}

std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& png)
{
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) throw std::runtime_error("not a PNG");
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at < png.size()) {
        // 12 bytes are the least a chunk takes: length, type and CRC of 4 bytes each, with no
        // data.
        if (png.size() - at < 12) throw std::runtime_error("chunk cut short");
        const std::uint32_t length = read32(&png[at]);
        // Compared by subtraction, which cannot wrap after the test above, while adding a huge
        // length to at could overflow where size_t has 32 bits.
        if (png.size() - at - 12 < length) throw std::runtime_error("chunk cut short");
        // For IHDR at 8 with length 13, the data starts at 16, the CRC at 29 and the next chunk at
        // 33. The CRC is kept without comparing it, so assemble() gives back the same bytes;
        // whoever changes data afterwards must reset crc to get a matching one.
        Chunk c{std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                std::vector<std::uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)),
                read32(&png[at + 8 + length])};
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    return chunks;
}

Chunk ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType, bool interlaced)
{
    std::vector<std::uint8_t> data;
    put32(data, width);
    put32(data, height);
    // The two zeros are the compression and filter methods, the only ones PNG defines. The other
    // values go in without a check.
    data.insert(data.end(), {bitDepth, colourType, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    return chunk("IHDR", std::move(data));
}

// The order matters to decoders: PLTE comes before tRNS, and both before IDAT. An Image with both
// paletteAlpha and key gets two tRNS chunks.
std::vector<Chunk> handMadeChunks(const Image& image)
{
    std::vector<Chunk> chunks = {ihdr(image.width, image.height, image.bitDepth, image.colourType, image.interlaced)};
    if (!image.palette.empty()) {
        std::vector<std::uint8_t> data;
        for (const auto& entry : image.palette) data.insert(data.end(), entry.begin(), entry.end());
        chunks.push_back(chunk("PLTE", std::move(data)));
    }
    if (!image.paletteAlpha.empty()) chunks.push_back(chunk("tRNS", image.paletteAlpha));
    if (image.key) {
        std::vector<std::uint8_t> data;
        put16(data, (*image.key)[0]);
        // A grey key is one 16-bit value, so 2 bytes of data; an RGB key has three, so 6 bytes.
        if (image.colourType == kRgb) {
            put16(data, (*image.key)[1]);
            put16(data, (*image.key)[2]);
        }
        chunks.push_back(chunk("tRNS", std::move(data)));
    }
    chunks.push_back(chunk("IDAT", zlibStream(scanlines(image))));
    chunks.push_back(chunk("IEND", {}));
    return chunks;
}

std::vector<Chunk> insertedBefore(std::vector<Chunk> chunks, const std::string& before, const std::vector<Chunk>& extra)
{
    // Stops at the first match: for IHDR, IDAT, IEND and "IDAT", the extra chunks start at index
    // 1. If no chunk has that type, they go to the very end.
    std::size_t at = 0;
    while (at < chunks.size() && chunks[at].type != before) ++at;
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
    return chunks;
}

// A gamma of 0.45455 is passed as 45455.
Chunk gama(std::uint32_t gammaTimes100000)
{
    std::vector<std::uint8_t> data;
    put32(data, gammaTimes100000);
    return chunk("gAMA", std::move(data));
}

Chunk srgb(std::uint8_t renderingIntent)
{
    return chunk("sRGB", {renderingIntent});
}

Chunk chrm(const std::array<std::uint32_t, 8>& values)
{
    std::vector<std::uint8_t> data;
    for (std::uint32_t v : values) put32(data, v);
    return chunk("cHRM", std::move(data));
}

// The profile is stored as given, so for a valid chunk it has to be a zlib stream already, such as
// zlibStream(smallIccProfile()).
Chunk iccp(const std::string& name, const std::vector<std::uint8_t>& compressedProfile)
{
    return compressedChunk("iCCP", name, compressedProfile);
}

Chunk ztxt(const std::string& keyword, const std::vector<std::uint8_t>& compressedText)
{
    return compressedChunk("zTXt", keyword, compressedText);
}

Chunk text(const std::string& keyword, const std::string& value)
{
    std::vector<std::uint8_t> data(keyword.begin(), keyword.end());
    // Only the keyword needs an end mark; the value runs to the end of the chunk, whose length
    // delimits it.
    data.push_back(0);
    data.insert(data.end(), value.begin(), value.end());
    return chunk("tEXt", std::move(data));
}

std::vector<std::uint8_t> smallIccProfile()
{
    std::vector<std::uint8_t> p;
    put32(p, 132);         // profile size: the header and an empty tag table
    put32(p, 0);           // preferred colour management module
    put32(p, 0x02100000);  // version 2.1
    // Copies four characters of each, including the trailing space and leaving out the terminating
    // zero, which brings the header to 24 bytes.
    for (const char* tag : {"mntr", "RGB ", "XYZ "}) p.insert(p.end(), tag, tag + 4);
    for (std::uint16_t field : {2024, 1, 1, 0, 0, 0}) put16(p, field);  // date and time
    p.insert(p.end(), {'a', 'c', 's', 'p'});
    p.resize(68, 0);  // platform, flags, device, attributes, rendering intent
    for (std::uint32_t d50 : {0x0000F6D6u, 0x00010000u, 0x0000D32Du}) put32(p, d50);  // the PCS illuminant
    // The illuminant ends at byte 80. Zeros fill the header to 128, and the 4-byte tag count below
    // makes the 132 bytes stated in the first field.
    p.resize(128, 0);
    put32(p, 0);  // no tags
    return p;
}

Chunk actl(std::uint32_t frames, std::uint32_t plays)
{
    std::vector<std::uint8_t> data;
    put32(data, frames);
    put32(data, plays);
    return chunk("acTL", std::move(data));
}

// The data comes to 26 bytes: five 32-bit fields, two 16-bit ones and two single bytes. fcTL and
// fdAT chunks share one run of sequence numbers, which the caller has to count.
Chunk fctl(std::uint32_t sequence, std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y)
{
    std::vector<std::uint8_t> data;
    for (std::uint32_t v : {sequence, width, height, x, y}) put32(data, v);
    put16(data, 1);    // delay 1/10 s
    put16(data, 10);
    data.push_back(0);  // dispose: none
    data.push_back(0);  // blend: source
    return chunk("fcTL", std::move(data));
}

Chunk fdat(std::uint32_t sequence, const std::vector<std::uint8_t>& zlib)
{
    std::vector<std::uint8_t> data;
    put32(data, sequence);
    data.insert(data.end(), zlib.begin(), zlib.end());
    return chunk("fdAT", std::move(data));
}

std::optional<Rgba8> decodeRgba8(const std::vector<std::uint8_t>& png)
{
    const Context context(spng_ctx_new(0));
    spng_ctx* c = context.get();
    // libspng reads from this buffer without copying it, so png has to stay alive as long as the
    // context; here both last for the whole call.
    if (!c || spng_set_png_buffer(c, png.data(), png.size()) != 0) return std::nullopt;
    spng_ihdr header{};
    std::size_t length = 0;
    if (spng_get_ihdr(c, &header) != 0 || spng_decoded_image_size(c, SPNG_FMT_RGBA8, &length) != 0) return std::nullopt;
    Rgba8 image{static_cast<int>(header.width), static_cast<int>(header.height), std::vector<std::uint8_t>(length)};
    // SPNG_DECODE_TRNS turns tRNS into alpha values; without it, pixels made transparent that way
    // would come out opaque.
    if (spng_decode_image(c, image.rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return std::nullopt;
    return image;
}

}  // namespace png_builder
