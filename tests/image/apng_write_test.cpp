// The animated PNG writer, read back by the decoder of tests/support/apng_decode.h, written from
// the format: CRCs, chunk order, sequence numbers, the frame count and every frame's control
// fields, then each frame's stream inflated and unfiltered to the pixels drawn.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/apng_write.h"
#include "image/decoded_image.h"
#include "image/pixel_format.h"
#include "image/png_read.h"
#include "image/png_write.h"
#include "platform/work_threads.h"
#include "tests/support/apng_decode.h"
#include "tests/support/png_builder.h"

namespace {

using namespace apng_decode;

using FramePixels = std::function<std::uint32_t(int frame, int x, int y)>;

struct Written {
    bool ok = false;
    std::vector<std::uint8_t> file;
    int passes = 0;  // over each frame's rows
    std::size_t pieces = 0;
};

// Writes the frames, checking that every pass asks for frame after frame, each frame's bands in
// order from the top, and counting the passes.
Written write(int width, int height, const std::vector<int>& delays, const FramePixels& pixel, const PngDeflate& deflate = {})
{
    Written out;
    int nextFrame = 0, nextRow = 0;
    const ApngRows rows = [&](int frame, int first, int count, std::uint32_t* to) {
        if (frame == 0 && first == 0) ++out.passes, nextFrame = 0, nextRow = 0;
        if (first == 0 && frame == nextFrame + 1 && nextRow == height) ++nextFrame, nextRow = 0;
        EXPECT_EQ(frame, nextFrame);
        EXPECT_EQ(first, nextRow);
        EXPECT_GE(count, 1);
        EXPECT_LE(first + count, height);
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < width; ++x) *to++ = pixel(frame, x, y);
        nextRow = first + count;
    };
    const PngSink sink = [&](const std::uint8_t* bytes, std::size_t count) {
        out.file.insert(out.file.end(), bytes, bytes + count);
        ++out.pieces;
        return true;
    };
    out.ok = writeApng(width, height, delays, rows, sink, deflate);
    return out;
}

std::uint32_t noise(int x, int y)
{
    std::minstd_rand random(static_cast<std::uint32_t>(y * 1000 + x + 1));
    return static_cast<std::uint32_t>(random()) ^ static_cast<std::uint32_t>(random()) << 16;
}

// The k-th of distinct opaque colours (an odd multiplier is one to one on 24 bits).
std::uint32_t distinct(std::uint32_t k)
{
    return 0xFF000000u | (k * 0x9E3779u & 0xFFFFFF);
}

// An 'F' that has no symmetry, one pixel further right each frame (wrapping), red on blue: a
// shifted frame, a frame out of order or a red/blue swap all show.
bool onF(int frame, int x, int y, int width)
{
    const int fx = ((x - frame) % width + width) % width;
    return fx == 1 || (y == 1 && fx < 4) || (y == 3 && fx < 3);
}

std::vector<int> delaysOf(int frames)
{
    std::vector<int> delays;
    for (int f = 0; f < frames; ++f) delays.push_back(f % 3 == 0 ? 150 : f % 3 == 1 ? 1 : 65535 - f);
    return delays;
}

TEST(ApngWrite, FramesReadBackAsDrawnWithTheirDelays)
{
    runInParallel(8, 8, [](std::size_t) {});  // helpers parked, for the split deflate
    const struct {
        const char* name;
        int width, height;
        std::vector<int> delays;
        FramePixels pixel;
        std::uint8_t colourType;
        bool trns;
        PngDeflate deflate;
    } cases[] = {
        {"a moving F, red on blue", 7, 5, {150, 1, 65535},
         [](int f, int x, int y) { return onF(f, x, y, 7) ? 0xFFFF0000u : 0xFF0000FFu; }, png_builder::kIndexed, false, {}},
        // Transparent black around a colour that changes with the frame: alpha only in tRNS.
        {"an F on transparent black", 5, 6, delaysOf(4),
         [](int f, int x, int y) { return onF(f, x, y, 5) ? distinct(static_cast<std::uint32_t>(f)) : 0u; }, png_builder::kIndexed, true, {}},
        // 64 colours a frame, 256 in all by the last frame.
        {"the 256th colour in the last frame", 8, 8, delaysOf(4),
         [](int f, int x, int y) { return distinct(static_cast<std::uint32_t>(f * 64 + y * 8 + x)); }, png_builder::kIndexed, false, {}},
        // 200 colours a frame, each indexed alone, 257 and more together: one palette cannot.
        {"too many colours across frames", 20, 10, delaysOf(3),
         [](int f, int x, int y) { return distinct(static_cast<std::uint32_t>(f * 100 + y * 20 + x)); }, png_builder::kRgb, false, {}},
        // After the colours overflow, a translucent pixel in the last frame's last row.
        {"translucent only in the last frame", 33, 17, delaysOf(3),
         [](int f, int x, int y) {
             const std::uint32_t p = 0xFF000000u | (noise(x + f, y) & 0xFFFFFF);
             return f == 2 && y == 16 && x == 30 ? p - 0x7F000000u : p;
         },
         png_builder::kRgba, false, {}},
        {"a column", 1, 9, delaysOf(2), [](int f, int, int y) { return distinct(static_cast<std::uint32_t>(y * 2 + f)); },
         png_builder::kIndexed, false, {}},
        {"a row of noise", 301, 1, delaysOf(2), [](int f, int x, int y) { return noise(x * 3 + f, y); }, png_builder::kRgba, false, {}},
        {"64 frames", 3, 2, delaysOf(64), [](int f, int x, int y) { return distinct(static_cast<std::uint32_t>(f + x + y)); },
         png_builder::kIndexed, false, {}},
        // Frames whose streams take several chunks each: fdAT numbers run on within a frame.
        {"noise in several chunks", 300, 500, delaysOf(3), [](int f, int x, int y) { return noise(x, y + f); }, png_builder::kRgba,
         false, {}},
        // Each frame's stream deflated in parts on several threads.
        {"opaque noise in parts", 37, 29, delaysOf(3), [](int f, int x, int y) { return 0xFF000000u | noise(x + 5 * f, y); },
         png_builder::kRgb, false, {100, 4}},
        {"indexed in parts", 37, 29, delaysOf(3),
         [](int f, int x, int y) { return distinct(static_cast<std::uint32_t>((x * 3 + y + f) % 90)); }, png_builder::kIndexed,
         false, {100, 4}},
    };
    for (const auto& c : cases) {
        const Written w = write(c.width, c.height, c.delays, c.pixel, c.deflate);
        ASSERT_TRUE(w.ok) << c.name;
        // The first pass over all frames, then one for each frame as it is encoded.
        EXPECT_EQ(w.passes, 2) << c.name;
        const DecodedApng apng = decodeApng(w.file);
        ASSERT_EQ(apng.error, "") << c.name;
        EXPECT_EQ(apng.width, static_cast<std::uint32_t>(c.width)) << c.name;
        EXPECT_EQ(apng.height, static_cast<std::uint32_t>(c.height)) << c.name;
        EXPECT_EQ(apng.colourType, c.colourType) << c.name;
        EXPECT_EQ(apng.trns, c.trns) << c.name;
        EXPECT_EQ(apng.plays, 0u) << c.name;
        // acTL right after IHDR.
        EXPECT_EQ(apng.chunkTypes[1], "acTL") << c.name;
        ASSERT_EQ(apng.frames.size(), c.delays.size()) << c.name;
        for (std::size_t f = 0; f < c.delays.size(); ++f) {
            const DecodedFrame& frame = apng.frames[f];
            const std::string shown = std::string(c.name) + ", frame " + std::to_string(f);
            EXPECT_EQ(frame.width, apng.width) << shown;
            EXPECT_EQ(frame.height, apng.height) << shown;
            EXPECT_EQ(frame.x, 0u) << shown;
            EXPECT_EQ(frame.y, 0u) << shown;
            EXPECT_EQ(frame.delayNumerator, c.delays[f]) << shown;
            EXPECT_EQ(frame.delayDenominator, 1000) << shown;
            EXPECT_EQ(frame.dispose, 0) << shown;
            EXPECT_EQ(frame.blend, 0) << shown;
            std::vector<std::uint32_t> drawn;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) drawn.push_back(c.pixel(static_cast<int>(f), x, y));
            EXPECT_TRUE(frame.pixels == drawn) << shown;
        }
        // A reader that knows no animation shows the first frame.
        const std::optional<png_builder::Rgba8> still = png_builder::decodeRgba8(w.file);
        ASSERT_TRUE(still) << c.name;
        std::vector<std::uint32_t> firstFrame;
        for (std::size_t i = 0; i + 3 < still->rgba.size(); i += 4)
            firstFrame.push_back(std::uint32_t{still->rgba[i + 3]} << 24 | std::uint32_t{still->rgba[i]} << 16 |
                                 std::uint32_t{still->rgba[i + 1]} << 8 | still->rgba[i + 2]);
        EXPECT_TRUE(firstFrame == apng.frames[0].pixels) << c.name;
        EXPECT_TRUE(decodePng(w.file.data(), w.file.size())) << c.name;
    }
}

// The same frames with their RGB and RGBA rows asked for concurrently, by bands in any order,
// give the same file.
TEST(ApngWrite, ConcurrentBandsGiveTheSameBytes)
{
    runInParallel(8, 8, [](std::size_t) {});
    const FramePixels kinds[] = {
        [](int f, int x, int y) { return 0xFF000000u | noise(x + f, y); },
        [](int f, int x, int y) { return noise(x, y * 3 + f); },
        [](int f, int x, int y) { return distinct(static_cast<std::uint32_t>((x + y * f) % 100)); },
    };
    for (const FramePixels& pixel : kinds) {
        PngDeflate concurrent{1000, 4};
        concurrent.concurrentBands = true;
        const Written inOrder = write(100, 700, delaysOf(3), pixel, {1000, 4});
        std::vector<std::uint8_t> file;
        const ApngRows rows = [&](int frame, int first, int count, std::uint32_t* to) {
            for (int y = first; y < first + count; ++y)
                for (int x = 0; x < 100; ++x) *to++ = pixel(frame, x, y);
        };
        std::mutex appending;
        const PngSink sink = [&](const std::uint8_t* bytes, std::size_t count) {
            const std::lock_guard<std::mutex> locked(appending);
            file.insert(file.end(), bytes, bytes + count);
            return true;
        };
        ASSERT_TRUE(inOrder.ok);
        ASSERT_TRUE(writeApng(100, 700, delaysOf(3), rows, sink, concurrent));
        EXPECT_TRUE(file == inOrder.file);
    }
}

// One frame is a still PNG: writePng's bytes, with no animation chunk.
TEST(ApngWrite, OneFrameIsThePlainPng)
{
    const FramePixels images[] = {
        [](int, int x, int y) { return onF(0, x, y, 6) ? 0xFFFF0000u : 0u; },
        [](int, int x, int y) { return 0xFF000000u | noise(x, y); },
        [](int, int x, int y) { return noise(x, y); },
    };
    for (const FramePixels& pixel : images) {
        const Written animated = write(6, 5, {150}, pixel);
        std::vector<std::uint8_t> still;
        ASSERT_TRUE(writePng(6, 5, [&](int first, int count, std::uint32_t* to) {
            for (int y = first; y < first + count; ++y)
                for (int x = 0; x < 6; ++x) *to++ = pixel(0, x, y);
        }, [&](const std::uint8_t* bytes, std::size_t count) {
            still.insert(still.end(), bytes, bytes + count);
            return true;
        }));
        ASSERT_TRUE(animated.ok);
        EXPECT_TRUE(animated.file == still);
    }

    Picture picture{5, 3, {}};
    for (int i = 0; i < 15; ++i) picture.pixels.push_back(rgb(i * 17, 255 - i * 3, i % 2 ? 200 : 10));
    const ApngPicture one[] = {{picture, 80}};
    const std::vector<std::uint8_t> encoded = encodeApng(one);
    EXPECT_FALSE(encoded.empty());
    EXPECT_TRUE(encoded == encodePng(picture));
}

// Whole pictures: opaque frames with their own delays, colours 0x00BBGGRR read back unswapped.
TEST(ApngWrite, PicturesPlayAsFrames)
{
    std::vector<Picture> pictures;
    for (int f = 0; f < 3; ++f) {
        Picture p{7, 5, {}};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) p.pixels.push_back(onF(f, x, y, 7) ? rgb(255, 0, f * 40) : rgb(0, f * 60, 255));
        pictures.push_back(p);
    }
    const ApngPicture frames[] = {{pictures[0], 150}, {pictures[1], 300}, {pictures[2], 20}};
    const DecodedApng apng = decodeApng(encodeApng(frames));
    ASSERT_EQ(apng.error, "");
    ASSERT_EQ(apng.frames.size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(apng.frames[f].delayNumerator, frames[f].delayMs);
        std::vector<std::uint32_t> expected;
        for (const Colour c : pictures[f].pixels) expected.push_back(0xFF000000u | pixelFromColour(c));
        EXPECT_TRUE(apng.frames[f].pixels == expected) << "frame " << f;
    }

    // Pictures of different sizes, and none, make no file.
    const Picture wider{8, 5, std::vector<Colour>(40, rgb(1, 2, 3))};
    const ApngPicture mixed[] = {{pictures[0], 150}, {wider, 150}};
    EXPECT_TRUE(encodeApng(mixed).empty());
    EXPECT_TRUE(encodeApng({}).empty());
}

template <int kStatus>
int deflateFailing(z_stream_s*, int)
{
    return kStatus;
}

TEST(ApngWrite, FailuresGiveFalse)
{
    const PngSink anySink = [](const std::uint8_t*, std::size_t) { return true; };
    // Refused before any row is asked for.
    const struct {
        const char* name;
        int width, height;
        std::vector<int> delays;
    } refused[] = {
        {"no frame", 5, 5, {}},
        {"a delay of 0", 5, 5, {150, 0}},
        {"a negative delay", 5, 5, {-150, 150}},
        {"a delay past 65535 ms", 5, 5, {150, 65536}},
        {"too many frames", 2, 2, std::vector<int>(static_cast<std::size_t>(kMostApngFrames) + 1, 100)},
        {"no width", 0, 5, {150, 150}},
        {"a negative height", 5, -3, {150, 150}},
        {"too big a frame", 16385, 16384, {150, 150}},
        {"too big a single frame", 16385, 16384, {150}},
    };
    for (const auto& r : refused) {
        bool asked = false;
        EXPECT_FALSE(writeApng(r.width, r.height, r.delays, [&](int, int, int, std::uint32_t*) { asked = true; }, anySink)) << r.name;
        EXPECT_FALSE(asked) << r.name;
    }

    // The sink failing at any call, in the head, a frame's control chunk or its data, or IEND:
    // no call after that.
    const auto pixel = [](int f, int x, int y) { return noise(x + f, y); };
    const auto rows = [&](int frame, int first, int count, std::uint32_t* to) {
        for (int y = first; y < first + count; ++y)
            for (int x = 0; x < 300; ++x) *to++ = pixel(frame, x, y);
    };
    const std::size_t pieces = write(300, 500, delaysOf(2), pixel).pieces;
    ASSERT_GE(pieces, 7u);  // head, fcTL, two IDAT, fcTL, two fdAT, IEND
    for (std::size_t failing = 1; failing <= pieces; ++failing) {
        std::size_t calls = 0;
        const PngSink sink = [&](const std::uint8_t*, std::size_t) { return ++calls < failing; };
        EXPECT_FALSE(writeApng(300, 500, delaysOf(2), rows, sink)) << "sink fails at call " << failing;
        EXPECT_EQ(calls, failing);
    }

    // An indexed frame that gives a colour in its second pass the first pass did not see.
    int asked = 0;
    const auto changing = [&](int, int, int count, std::uint32_t* to) {
        const std::uint32_t colour = ++asked > 2 ? 0xFF00FF00u : 0xFFFF0000u;
        std::fill_n(to, count * 4, colour);
    };
    EXPECT_FALSE(writeApng(4, 3, delaysOf(2), changing, anySink));

    // No memory for a band.
    EXPECT_FALSE(writeApng(4, 4, delaysOf(2), [](int, int, int, std::uint32_t*) { throw std::bad_alloc(); }, anySink));

    // zlib failing is zlib's failure in its words.
    PngDeflate failing;
    failing.deflateCall = deflateFailing<Z_STREAM_ERROR>;
    EXPECT_THROW(writeApng(300, 500, delaysOf(2), rows, anySink, failing), std::runtime_error);
}

}  // namespace
