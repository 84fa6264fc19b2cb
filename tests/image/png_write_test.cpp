// The streaming PNG writer: files that decode to exactly the pixels given, indexed up to 256
// colours and RGBA past that, written band by band in pieces, and failures that give false.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "image/png_read.h"
#include "image/png_write.h"
#include "platform/work_threads.h"
#include "tests/support/png_builder.h"

namespace {

using Pixels = std::function<std::uint32_t(int x, int y)>;

// The biggest piece the sink may be handed: the writer never holds a whole file.
constexpr std::size_t kMostPiece = (std::size_t{256} << 10) + 12;

struct Written {
    bool ok = false;
    std::vector<std::uint8_t> file;
    std::size_t pieces = 0;
    std::size_t biggestPiece = 0;
    int passes = 0;  // over the rows
};

// Writes the image, checking that each pass asks for bands in order from the top and the last
// pass asks for every row, and counting the passes.
Written write(int width, int height, const Pixels& pixel, const PngDeflate& deflate = {})
{
    Written out;
    int next = 0, passes = 0;
    const PngRows rows = [&](int first, int count, std::uint32_t* to) {
        if (first == 0) ++passes;
        EXPECT_EQ(first, first == 0 ? 0 : next);
        EXPECT_GE(count, 1);
        EXPECT_LE(first + count, height);
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < width; ++x) *to++ = pixel(x, y);
        next = first + count;
    };
    const PngSink sink = [&](const std::uint8_t* bytes, std::size_t count) {
        out.file.insert(out.file.end(), bytes, bytes + count);
        ++out.pieces;
        out.biggestPiece = std::max(out.biggestPiece, count);
        return true;
    };
    out.ok = writePng(width, height, rows, sink, deflate);
    out.passes = passes;
    EXPECT_EQ(next, height);
    return out;
}

// What IDAT inflates to.
std::vector<std::uint8_t> inflated(const std::vector<png_builder::Chunk>& chunks)
{
    std::vector<std::uint8_t> z;
    for (const png_builder::Chunk& c : chunks)
        if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
    std::vector<std::uint8_t> out;
    z_stream s{};
    inflateInit(&s);
    s.next_in = z.data();
    s.avail_in = static_cast<uInt>(z.size());
    std::uint8_t buffer[1 << 16];
    int status = Z_OK;
    while (status == Z_OK) {
        s.next_out = buffer;
        s.avail_out = sizeof buffer;
        status = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - s.avail_out));
    }
    inflateEnd(&s);
    EXPECT_EQ(status, Z_STREAM_END);
    return out;
}

std::uint32_t noise(int x, int y)
{
    std::minstd_rand random(static_cast<std::uint32_t>(y * 1000 + x + 1));
    return static_cast<std::uint32_t>(random()) ^ static_cast<std::uint32_t>(random()) << 16;
}

TEST(PngWrite, FilesDecodeToThePixelsGiven)
{
    const struct {
        const char* name;
        int width, height;
        Pixels pixel;
        std::uint8_t colourType;
        std::size_t leastIdats;
    } cases[] = {
        {"1 x 1", 1, 1, [](int, int) { return 0x80123456u; }, png_builder::kIndexed, 1},
        // Transparent black before the first other colour, which the previous-pixel shortcut
        // must not take for a colour already seen.
        {"transparent first", 4, 3, [](int x, int y) { return x == 3 && y == 2 ? 0xFF00FF00u : 0u; },
         png_builder::kIndexed, 1},
        // An 'F' on transparent black: alpha only in tRNS.
        {"opaque and transparent", 5, 6,
         [](int x, int y) { return x == 1 || (y == 1 && x < 4) || (y == 3 && x < 3) ? 0xFFC01020u : 0u; },
         png_builder::kIndexed, 1},
        // 256 colours that differ only in alpha and red, the bytes a weak hash ignores.
        {"256 colours", 16, 16, [](int x, int y) { return std::uint32_t(255 - (y * 16 + x)) << 24 | std::uint32_t(y * 16 + x) << 16; },
         png_builder::kIndexed, 1},
        // The 257th colour in the last pixel, bands after the first pass has filled the palette;
        // every pixel opaque, so no alpha is written.
        {"257 colours", 600, 100,
         [](int x, int y) { return y == 99 && x == 599 ? 0xFFFFFFFFu : 0xFF000000u | std::uint32_t((x + y) % 256) << 8; },
         png_builder::kRgb, 1},
        // Many colours and one translucent pixel past the 257th colour: alpha is written.
        {"translucent after the palette", 600, 100,
         [](int x, int y) { return (0xFF000000u - (y == 90 && x == 5 ? 0x01000000u : 0)) | std::uint32_t((x * 7 + y) % 1024); },
         png_builder::kRgba, 1},
        {"tall, many bands, indexed", 3, 5000,
         [](int x, int y) { return 0xFF000000u | std::uint32_t((x + y) % 250) << 16; },
         png_builder::kIndexed, 1},
        {"noise, several IDAT chunks", 300, 500, noise, png_builder::kRgba, 2},
    };
    for (const auto& c : cases) {
        const Written w = write(c.width, c.height, c.pixel);
        ASSERT_TRUE(w.ok) << c.name;
        EXPECT_LE(w.biggestPiece, kMostPiece) << c.name;
        const std::vector<png_builder::Chunk> chunks = png_builder::chunksOf(w.file);
        ASSERT_GE(chunks.size(), 3u) << c.name;
        ASSERT_EQ(chunks.front().type, "IHDR") << c.name;
        EXPECT_EQ(chunks.back().type, "IEND") << c.name;
        EXPECT_EQ(chunks.front().data[8], 8) << c.name;  // bit depth
        EXPECT_EQ(chunks.front().data[9], c.colourType) << c.name;
        // An indexed image is encoded from the indices its one pass found.
        EXPECT_EQ(w.passes, c.colourType == png_builder::kIndexed ? 1 : 2) << c.name;
        std::size_t idats = 0;
        bool trns = false;
        for (const png_builder::Chunk& chunk : chunks) {
            idats += chunk.type == "IDAT";
            trns |= chunk.type == "tRNS";
        }
        EXPECT_GE(idats, c.leastIdats) << c.name;

        std::vector<std::uint8_t> expected;
        bool anyTranslucent = false;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t p = c.pixel(x, y);
                expected.insert(expected.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
                anyTranslucent |= p >> 24 != 0xFF;
            }
        if (c.colourType == png_builder::kIndexed) {
            EXPECT_EQ(trns, anyTranslucent) << c.name;
        }
        const std::optional<png_builder::Rgba8> rgba = png_builder::decodeRgba8(w.file);
        ASSERT_TRUE(rgba) << c.name;
        EXPECT_EQ(rgba->width, c.width);
        EXPECT_EQ(rgba->height, c.height);
        EXPECT_TRUE(rgba->rgba == expected) << c.name;
        // Our strict decoder reads it: CRCs, Adler-32, nothing past the pixel data.
        const Result<DecodedImage> strict = decodePng(w.file.data(), w.file.size());
        EXPECT_TRUE(strict) << c.name;

        // Indexed rows unfiltered (filter byte 0), rows of many colours with the average filter (3).
        const std::vector<std::uint8_t> lines = inflated(chunks);
        const std::size_t samples = c.colourType == png_builder::kRgba ? 4 : c.colourType == png_builder::kRgb ? 3 : 1;
        const std::size_t rowBytes = 1 + static_cast<std::size_t>(c.width) * samples;
        const std::uint8_t filter = c.colourType == png_builder::kIndexed ? 0 : 3;
        ASSERT_EQ(lines.size(), rowBytes * static_cast<std::size_t>(c.height)) << c.name;
        for (std::size_t at = 0; at < lines.size(); at += rowBytes) ASSERT_EQ(lines[at], filter) << c.name << ", row " << at / rowBytes;
    }
}

// Colours as blend mixes them: two textures mixed by a soft border, alpha in every step.
std::uint32_t blended(int x, int y)
{
    const std::uint32_t share = static_cast<std::uint32_t>((x * 3 + y * 5) % 256);
    const std::uint32_t a = 0x20A040 + static_cast<std::uint32_t>((x * 7 + y) % 13), b = 0xE0C080 - static_cast<std::uint32_t>(y % 9);
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= (((a >> shift & 0xFF) * share + (b >> shift & 0xFF) * (255 - share)) / 255) << shift;
    return share << 24 | mixed;
}

// The image data deflated in parts, on several threads, decodes as the single stream does, by
// libspng and by our strict reader: parts of a byte, parts that end inside a row or on a row's
// end, and an image smaller than one part; indexed, RGB, RGBA and blend colours.
TEST(PngWrite, TheSplitStreamDecodesToTheSinglePixels)
{
    // Helpers parked in the pool, for the parts to be deflated on.
    runInParallel(8, 8, [](std::size_t) {});
    const struct {
        const char* name;
        Pixels pixel;
    } kinds[] = {
        {"indexed", [](int x, int y) { return 0xFF000000u | std::uint32_t((x * 3 + y) % 200) << 8; }},
        {"opaque", [](int x, int y) { return 0xFF000000u | (noise(x, y) & 0xFFFFFF); }},
        {"noise", noise},
        {"blend", blended},
    };
    const struct {
        const char* name;
        int width, height;
        std::size_t partBytes;
    } sizes[] = {
        {"1 x 1", 1, 1, 1},
        {"1 x 10000", 1, 10000, 7},
        {"10000 x 1", 10000, 1, 4096},
        {"boundary inside a row", 37, 29, 100},
        {"a part boundary on a row's end", 9, 40, 37},
        {"smaller than one part", 5, 3, std::size_t{1} << 20},
    };
    for (const auto& kind : kinds)
        for (const auto& size : sizes) {
            const std::string shown = std::string(kind.name) + ", " + size.name;
            const Written single = write(size.width, size.height, kind.pixel, {std::size_t{1} << 30, 1});
            const Written split = write(size.width, size.height, kind.pixel, {size.partBytes, 4});
            ASSERT_TRUE(single.ok && split.ok) << shown;
            const std::optional<png_builder::Rgba8> one = png_builder::decodeRgba8(single.file);
            const std::optional<png_builder::Rgba8> parted = png_builder::decodeRgba8(split.file);
            ASSERT_TRUE(one && parted) << shown;
            EXPECT_TRUE(parted->rgba == one->rgba) << shown;
            std::vector<std::uint8_t> expected;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    const std::uint32_t p = kind.pixel(x, y);
                    expected.insert(expected.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
                }
            EXPECT_TRUE(parted->rgba == expected) << shown;
            // The strict reader checks the Adler-32 sum the parts' sums were combined into.
            const Result<DecodedImage> strictOne = decodePng(single.file.data(), single.file.size());
            const Result<DecodedImage> strictParted = decodePng(split.file.data(), split.file.size());
            ASSERT_TRUE(strictOne && strictParted) << shown;
            EXPECT_TRUE(strictParted->pixels == strictOne->pixels && strictParted->opaque == strictOne->opaque) << shown;
            EXPECT_LE(split.biggestPiece, kMostPiece) << shown;
        }
}

// Colours whose first appearances come down the image: some in every band of rows, the last
// ones in the bottom rows, and one translucent. Up to 210 colours: indexed.
std::uint32_t lateColours(int x, int y, int height)
{
    const auto k = static_cast<std::uint32_t>(y * 7 / height * 30 + (x + y) % 30);
    return (k == 3 ? 0x80000000u : 0xFF000000u) | (k * 0x9E3779u & 0xFFFFFF);
}

// zlib's deflate failing as it can, in place of the real one.
template <int kStatus>
int deflateFailing(z_stream_s*, int)
{
    return kStatus;
}

// A deflate that fails is zlib's failure in zlib's words, not a lack of memory: a thrown
// std::runtime_error, from the calling thread or a helper deflating a part, for every kind of
// file. Only zlib's own Z_MEM_ERROR is memory: false, as when any allocation fails.
TEST(PngWrite, AZlibFailureIsNotALackOfMemory)
{
    const struct {
        const char* name;
        int (*deflateCall)(z_stream_s*, int);
        const char* what;  // nullptr: memory
    } cases[] = {
        {"a stream error", deflateFailing<Z_STREAM_ERROR>, "zlib's deflate failed: stream error"},
        {"a data error", deflateFailing<Z_DATA_ERROR>, "zlib's deflate failed: data error"},
        {"a buffer error", deflateFailing<Z_BUF_ERROR>, "zlib's deflate failed: buffer error"},
        {"no memory", deflateFailing<Z_MEM_ERROR>, nullptr},
    };
    const std::pair<const char*, Pixels> images[] = {
        {"few colours", [](int x, int y) { return x * 3 > y * 2 ? 0xFFFF0000u : 0xFF0000FFu; }},
        {"many colours", noise},
    };
    for (const auto& c : cases) {
        for (const auto& [kind, pixel] : images) {
            for (const std::size_t partBytes : {std::size_t{1} << 20, std::size_t{700}}) {
                PngDeflate deflate;
                deflate.partBytes = partBytes;
                deflate.threads = 4;
                deflate.deflateCall = c.deflateCall;
                std::string thrown;
                bool ok = false;
                try {
                    ok = write(97, 61, pixel, deflate).ok;
                } catch (const std::runtime_error& e) {
                    thrown = e.what();
                }
                EXPECT_EQ(thrown, c.what ? c.what : "") << c.name << ", " << kind << ", parts of " << partBytes;
                EXPECT_FALSE(ok) << c.name << ", " << kind;
            }
        }
    }
}

// The k-th of distinct opaque colours (an odd multiplier is one to one on 24 bits).
std::uint32_t distinct(std::uint32_t k)
{
    return 0xFF000000u | (k * 0x9E3779u & 0xFFFFFF);
}

// Writes the image with the rows asked for concurrently, recording every band asked for and
// whether the head had been handed on before it: the first pass ends before anything is written.
struct ConcurrentWrite {
    bool ok = false;
    std::vector<std::uint8_t> file;
    std::vector<int> askedBefore, askedAfter;  // times each row was asked for, in each pass
    bool overlapped = false;                   // two bands asked for at once that share a row
};

ConcurrentWrite writeConcurrently(int width, int height, const Pixels& pixel, PngDeflate deflate)
{
    ConcurrentWrite out;
    out.askedBefore.assign(static_cast<std::size_t>(height), 0);
    out.askedAfter.assign(static_cast<std::size_t>(height), 0);
    std::vector<int> inFlight(static_cast<std::size_t>(height), 0);
    std::mutex noting;
    bool written = false;
    const PngRows rows = [&](int first, int count, std::uint32_t* to) {
        ASSERT_GE(first, 0);
        ASSERT_GE(count, 1);
        ASSERT_LE(first + count, height);
        {
            const std::lock_guard<std::mutex> noted(noting);
            for (int y = first; y < first + count; ++y) {
                const auto row = static_cast<std::size_t>(y);
                ++(written ? out.askedAfter : out.askedBefore)[row];
                out.overlapped |= inFlight[row]++ != 0;
            }
        }
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < width; ++x) *to++ = pixel(x, y);
        const std::lock_guard<std::mutex> noted(noting);
        for (int y = first; y < first + count; ++y) --inFlight[static_cast<std::size_t>(y)];
    };
    const PngSink sink = [&](const std::uint8_t* bytes, std::size_t count) {
        const std::lock_guard<std::mutex> noted(noting);
        written = true;
        out.file.insert(out.file.end(), bytes, bytes + count);
        return true;
    };
    deflate.concurrentBands = true;
    out.ok = writePng(width, height, rows, sink, deflate);
    return out;
}

// Rows asked for concurrently, by bands in any order, give the file the rows asked for from the
// top give, byte for byte: the same palette in the same order, the same kind, indices, filter
// and parts. Each pass asks for each row once at most, the last for every row, and bands asked
// for at once never share a row.
TEST(PngWrite, ConcurrentBandsGiveTheSameBytes)
{
    runInParallel(8, 8, [](std::size_t) {});  // helpers parked in the pool
    const struct {
        const char* name;
        int width, height;
        Pixels pixel;
        std::uint8_t colourType;
    } cases[] = {
        {"indexed, colours first seen in late bands", 100, 1500, [](int x, int y) { return lateColours(x, y, 1500); },
         png_builder::kIndexed},
        {"256 colours, the last 56 in the bottom rows", 100, 1500,
         [](int x, int y) { return distinct(y < 1498 ? static_cast<std::uint32_t>(x + y) % 200 : 200 + static_cast<std::uint32_t>(x) % 56); },
         png_builder::kIndexed},
        {"257 colours, the 257th in the last band", 100, 1500,
         [](int x, int y) { return distinct(y == 1499 && x == 99 ? 256 : static_cast<std::uint32_t>(x + y) % 256); }, png_builder::kRgb},
        {"257 colours across runs of bands of fewer each", 100, 1500,
         [](int x, int y) { return distinct(static_cast<std::uint32_t>(y / 64 * 20 + x % 20)); }, png_builder::kRgb},
        {"many colours, one transparent pixel in the last band", 100, 1500,
         [](int x, int y) { return x == 50 && y == 1499 ? 0u : 0xFF000000u | (noise(x, y) & 0xFFFFFF); }, png_builder::kRgba},
        {"opaque noise", 100, 1500, [](int x, int y) { return 0xFF000000u | (noise(x, y) & 0xFFFFFF); }, png_builder::kRgb},
        {"noise", 100, 1500, noise, png_builder::kRgba},
        {"blend", 100, 1500, blended, png_builder::kRgba},
        {"1 x 1", 1, 1, [](int, int) { return 0x80123456u; }, png_builder::kIndexed},
        {"1 x 10000, indexed", 1, 10000, [](int x, int y) { return lateColours(x, y, 10000); }, png_builder::kIndexed},
        {"1 x 10000, noise", 1, 10000, noise, png_builder::kRgba},
        {"10000 x 1, indexed", 10000, 1, [](int x, int y) { return lateColours(x, y, 1); }, png_builder::kIndexed},
        {"10000 x 1, blend", 10000, 1, blended, png_builder::kRgba},
    };
    const struct {
        const char* name;
        PngDeflate deflate;
    } splits[] = {
        {"default parts", {}},
        // Parts and groups that end inside rows: each group carries rows over to the next.
        {"parts of 1000 bytes", {1000, 4}},
        {"one thread", {std::size_t{1} << 12, 1}},
    };
    for (const auto& c : cases)
        for (const auto& split : splits) {
            const std::string shown = std::string(c.name) + ", " + split.name;
            const Written inOrder = write(c.width, c.height, c.pixel, split.deflate);
            const ConcurrentWrite concurrent = writeConcurrently(c.width, c.height, c.pixel, split.deflate);
            ASSERT_TRUE(inOrder.ok && concurrent.ok) << shown;
            ASSERT_GE(inOrder.file.size(), 26u) << shown;
            EXPECT_EQ(inOrder.file[25], c.colourType) << shown;
            EXPECT_TRUE(concurrent.file == inOrder.file) << shown;
            EXPECT_FALSE(concurrent.overlapped) << shown;
            const bool indexed = c.colourType == png_builder::kIndexed;
            const std::vector<int>& last = indexed ? concurrent.askedBefore : concurrent.askedAfter;
            EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](int n) { return n == 1; })) << shown;
            EXPECT_TRUE(std::all_of(concurrent.askedBefore.begin(), concurrent.askedBefore.end(), [](int n) { return n <= 1; }))
                << shown;
            if (indexed) {
                EXPECT_TRUE(std::all_of(concurrent.askedAfter.begin(), concurrent.askedAfter.end(), [](int n) { return n == 0; }))
                    << shown;
            }
        }
}

TEST(PngWrite, FailuresGiveFalse)
{
    const auto noiseRows = [](int first, int count, std::uint32_t* to) {
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < 300; ++x) *to++ = noise(x, y);
    };
    const std::size_t pieces = write(300, 500, noise).pieces;
    ASSERT_GE(pieces, 4u);  // head, two IDAT chunks, IEND
    const PngSink anySink = [](const std::uint8_t*, std::size_t) { return true; };
    runInParallel(8, 8, [](std::size_t) {});  // helpers parked, for the concurrent bands
    for (const bool concurrent : {false, true}) {
        PngDeflate deflate;
        deflate.concurrentBands = concurrent;
        // The sink fails at its first call, at a later one and at the last: no call after that.
        for (std::size_t failing : {std::size_t{1}, std::size_t{3}, pieces}) {
            std::size_t calls = 0;
            const PngSink sink = [&](const std::uint8_t*, std::size_t) { return ++calls < failing; };
            EXPECT_FALSE(writePng(300, 500, noiseRows, sink, deflate)) << "sink fails at call " << failing << ", " << concurrent;
            EXPECT_EQ(calls, failing) << concurrent;
        }
        // No memory for a band, in the first pass or, on whatever thread asks, in the second.
        EXPECT_FALSE(writePng(4, 4, [](int, int, std::uint32_t*) { throw std::bad_alloc(); }, anySink, deflate)) << concurrent;
        // The head is written between the passes.
        std::atomic<bool> headWritten{false};
        const PngSink noting = [&](const std::uint8_t*, std::size_t) { return headWritten = true; };
        const auto failsInSecondPass = [&](int first, int count, std::uint32_t* to) {
            if (headWritten && first >= 300) throw std::bad_alloc();
            noiseRows(first, count, to);
        };
        EXPECT_FALSE(writePng(300, 500, failsInSecondPass, noting, deflate)) << concurrent;
        EXPECT_TRUE(headWritten) << concurrent;
    }

    // Sizes refused before any row is asked for.
    const struct {
        int width, height;
    } sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {16385, 16384}, {static_cast<int>(kMaxPngWritePixels) + 1, 1}};
    for (const auto& s : sizes) {
        bool asked = false;
        EXPECT_FALSE(writePng(s.width, s.height, [&](int, int, std::uint32_t*) { asked = true; }, anySink))
            << s.width << " x " << s.height;
        EXPECT_FALSE(asked);
    }
}

// The whole-file wrapper: colour where opaque, transparent black elsewhere whatever the colour.
TEST(PngWrite, EncodePngTakesAlphaFromTheOpaqueFlags)
{
    const std::vector<std::uint32_t> pixels = {0x112233, 0xFF0000, 0x0000FF, 0x00FF00, 0x445566, 0x778899};
    const std::vector<bool> opaque = {true, false, true, true, false, true};
    const std::optional<png_builder::Rgba8> rgba = png_builder::decodeRgba8(encodePng(3, 2, pixels.data(), opaque));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->rgba, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 255, 0, 0, 0, 0, 0, 0, 0xFF, 255,  //
                                                      0, 0xFF, 0, 255, 0, 0, 0, 0, 0x77, 0x88, 0x99, 255}));
}

}  // namespace
