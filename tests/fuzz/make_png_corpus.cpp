// Writes the PNG part of the image fuzz target's seed corpus: one small file of each colour type
// and bit depth, with and without tRNS, Adam7, the colour and text chunks, several IDATs and an
// animation; in red, green and black like masks, square and tile-shaped.
// Usage: make_png_corpus FOLDER
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/bmp_write.h"
#include "tests/support/png_builder.h"

using namespace png_builder;

namespace {

// Red left, green right, black in one corner: 0, 1, 2.
int pattern(int x, int y, int width)
{
    // The corner must be tested before the halves, since x 0 would otherwise count as red. Here y
    // 0 is the top row.
    if (x == 0 && y == 0) return 2;
    return x < width / 2 ? 0 : 1;
}

// The image of the pattern with the samples given for red, green and black.
Image drawn(int w, int h, std::uint8_t colourType, std::uint8_t bitDepth, const std::array<std::array<std::uint16_t, 4>, 3>& samples)
{
    Image image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), colourType, bitDepth};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& s = samples[static_cast<std::size_t>(pattern(x, y, w))];
            // The table gives four places per colour whatever the type; the unused ones are zero
            // and must not reach the image. Grey takes the first, grey with alpha two, RGB three
            // and RGBA four.
            image.samples.insert(image.samples.end(), s.begin(), s.begin() + channels(colourType));
        }
    return image;
}

}  // namespace

// Writes 40 files for each of the two sizes, 80 in all: 22 from the table of kinds, 8 indexed, 3
// with a colour key, 6 with extra chunks and one with split pixel data. It stops with exit code 1
// at the first file that fails.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_png_corpus FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // A file over 4096 bytes ends the run before it is written, so a new kind of seed has to
        // stay within that size.
        if (bytes.size() > 4096 || !writeFileBytes(folder + "/" + name + ".png", bytes)) std::exit(1);
        ++written;
    };
    const std::vector<std::array<std::uint8_t, 3>> keys = {{255, 0, 0}, {0, 255, 0}, {0, 0, 0}};
    for (const auto& [width, height] : {std::pair{4, 4}, std::pair{8, 4}}) {
        const int w = width, h = height;  // lambdas cannot capture structured bindings in C++20
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "-png-";
        // Each row gives the samples for red, green and the corner, in the order of pattern's
        // results. Values must fit the bit depth: grey2 has 3, 1 and 0 out of at most 3. In the
        // types with alpha the corner is not plain black: in rgba8 it is red with alpha 0, and in
        // grey-alpha8 its alpha is 127, one below that of the green part.
        const struct {
            const char* name;
            std::uint8_t colourType, bitDepth;
            std::array<std::array<std::uint16_t, 4>, 3> samples;
        } kinds[] = {
            {"grey1", kGrey, 1, {{{1}, {0}, {0}}}},
            {"grey2", kGrey, 2, {{{3}, {1}, {0}}}},
            {"grey4", kGrey, 4, {{{15}, {7}, {0}}}},
            {"grey8", kGrey, 8, {{{255}, {128}, {0}}}},
            {"grey16", kGrey, 16, {{{0xFFFF}, {0x80FF}, {0}}}},
            {"grey-alpha8", kGreyAlpha, 8, {{{255, 255}, {128, 128}, {77, 127}}}},
            {"grey-alpha16", kGreyAlpha, 16, {{{0xFFFF, 0xFFFF}, {0x80FF, 0x8000}, {0x1234, 0x7FFF}}}},
            {"rgb8", kRgb, 8, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 0}}}},
            {"rgb16", kRgb, 16, {{{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0}}}},
            {"rgba8", kRgba, 8, {{{255, 0, 0, 255}, {0, 255, 0, 128}, {255, 0, 0, 0}}}},
            {"rgba16", kRgba, 16, {{{0xFFFF, 0, 0, 0xFFFF}, {0, 0xFFFF, 0, 0x8000}, {0xFFFF, 0, 0, 0x7FFF}}}},
        };
        for (const auto& k : kinds) {
            save(size + k.name, encode(drawn(w, h, k.colourType, k.bitDepth, k.samples)));
            // The same picture again, so the two files differ in the order their pixels are stored
            // and not in what they show.
            Image adam7 = drawn(w, h, k.colourType, k.bitDepth, k.samples);
            adam7.interlaced = true;
            save(size + k.name + "-adam7", encode(adam7));
        }
        for (int bits : {1, 2, 4, 8}) {
            // One bit holds red and green only: its black is green.
            Image p = drawn(w, h, kIndexed, static_cast<std::uint8_t>(bits), {{{0}, {1}, {bits == 1 ? std::uint16_t{1} : std::uint16_t{2}}}});
            // PNG allows no more palette entries than the bit depth can address, so the 1-bit file
            // gets two.
            p.palette = bits == 1 ? std::vector<std::array<std::uint8_t, 3>>{keys[0], keys[1]} : keys;
            save(size + "indexed" + std::to_string(bits), encode(p));
            p.paletteAlpha = {255, 128, 0};
            // tRNS may not hold more entries than the palette: at 1 bit {255, 128, 0} is cut to
            // {255, 128}. The file without tRNS was encoded from the same image before this.
            p.paletteAlpha.resize(p.palette.size());
            save(size + "indexed" + std::to_string(bits) + "-trns", encode(p));
        }
        Image keyed = drawn(w, h, kRgb, 8, {{{255, 0, 0}, {0, 255, 0}, {9, 9, 9}}});
        // Must equal the samples of the corner exactly: 9, 9, 9 occurs nowhere else in the
        // picture, so one pixel matches the key.
        keyed.key = std::array<std::uint16_t, 3>{9, 9, 9};
        save(size + "rgb8-trns-key", encode(keyed));
        Image keyed16 = drawn(w, h, kRgb, 16, {{{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0x1234, 0x5678, 0x9ABC}}});
        keyed16.key = std::array<std::uint16_t, 3>{0x1234, 0x5678, 0x9ABC};
        save(size + "rgb16-trns-key", encode(keyed16));
        Image greyKey = drawn(w, h, kGrey, 8, {{{255}, {128}, {77}}});
        // A grey image has one sample per pixel, so its key stands in the first place and the
        // other two are zero.
        greyKey.key = std::array<std::uint16_t, 3>{77, 0, 0};
        save(size + "grey8-trns-key", encode(greyKey));

        // The chunks around the pixels, on the RGB file.
        const Image rgb = drawn(w, h, kRgb, 8, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 0}}});
        const std::vector<Chunk> plain = handMadeChunks(rgb);
        // cHRM stores values times 100000, as x and y of the white point, then of red, green and
        // blue: 31270 is 0.3127.
        const std::array<std::uint32_t, 8> primaries = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
        // Chunks in before go ahead of the pixel data, where PNG requires the colour chunks; those
        // in after go ahead of IEND. In the animation, fctl and fdat share one sequence, 0, 1, 2.
        // Its second frame is 2 x 2 RGB, so each of its rows is a filter byte and 6 sample bytes,
        // 14 bytes in total.
        const struct {
            const char* name;
            std::vector<Chunk> before, after;
        } extras[] = {
            {"gama", {gama(45455)}, {}},
            {"srgb", {srgb(0)}, {}},
            {"iccp", {iccp("small", zlibStream(smallIccProfile()))}, {}},
            {"chrm", {chrm(primaries)}, {}},
            {"text", {text("Software", "paint"), ztxt("Comment", zlibStream({'h', 'i'}))}, {text("Author", "me")}},
            {"apng", {actl(2, 0), fctl(0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 0, 0)},
             {fctl(1, 2, 2, 1, 1), fdat(2, zlibStream({0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}))}},
        };
        for (const auto& e : extras) save(size + "rgb8-" + e.name, assemble(insertedBefore(insertedBefore(plain, "IDAT", e.before), "IEND", e.after)));
        // The stream over three IDATs.
        const std::vector<std::uint8_t> stream = zlibStream(scanlines(rgb));
        const std::size_t third = stream.size() / 3;
        std::vector<Chunk> split = {plain.front()};
        // The chunks cut one zlib stream at arbitrary bytes, and a decoder has to join them again.
        // The step cannot be zero, because the stream's header and checksum alone take 6 bytes;
        // the min keeps the last piece inside the stream.
        for (std::size_t at = 0; at < stream.size(); at += third)
            split.push_back(Chunk{"IDAT", {stream.begin() + static_cast<std::ptrdiff_t>(at),
                                           stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + third))}});
        // The first and last chunks of the plain file are reused as header and end, so the pieces
        // must go between them.
        split.push_back(plain.back());
        save(size + "rgb8-three-idats", assemble(split));
    }
    std::printf("%d files\n", written);
    return 0;
}
