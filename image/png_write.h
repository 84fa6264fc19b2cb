#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/colour.h"
#include "platform/file_io.h"

// Gives rows [first, first + count) of the image, each `width` pixels of 0xAARRGGBB, into `to`
// (count * width pixels). Called for bands of rows in order from the top, on the calling
// thread, unless PngDeflate::concurrentBands says otherwise: once for an image of 256 colours
// or fewer, else a second time, the first pass going on past the 257th colour only until a
// pixel that is not opaque. Each pass asks for every row at most once.
using PngRows = std::function<void(int first, int count, std::uint32_t* to)>;
// Largest image writePng writes: 16384 x 16384, the atlas of four by four 4096 x 4096 tiles.
// Above kMaxImagePixels, the largest image read: an atlas holds sixteen tiles.
inline constexpr std::int64_t kMaxPngWritePixels = std::int64_t{1} << 28;

struct z_stream_s;  // zlib's stream

// Takes the next piece of the file; false stops the writing.
using PngSink = FilePieceSink;

// The writer makes the chunks and the zlib stream's framing itself around zlib's deflate, so
// that one image's deflate can run on several cores: each part ends with a sync flush on a byte
// boundary, the next part's blocks follow it, and the parts' Adler-32 sums are combined into the
// stream's. A deflate that writes only whole streams, each ending in a final block, could not
// be chained so without decoding its output; zlib's can (bench/README.md has the measurements
// behind this choice and the level).
//
// How the image data's deflate stream is split: into parts of partBytes bytes of scanlines
// (the last may be shorter), each deflated on its own, so that up to `threads` threads (the
// caller's among them, the others only ones that are free: runOnFreeThreads) deflate one
// image. Every part after the first starts without the window of the one before, which costs a
// little size; the file decodes to the same pixels whatever the split.
//
// concurrentBands is the caller's promise that `rows` may be called from several threads at
// once for disjoint bands, in any order. With it, both passes run by bands on free threads: the
// first finds a palette for each run of bands and merges them in order (the same palette, in the
// same order, as one pass from the top), and the second makes the rows of each group of parts
// side by side before the parts are filtered and deflated. The file is the same byte for byte.
//
// deflateCall stands in for zlib's deflate when set: a test gives one that fails.
struct PngDeflate {
    std::size_t partBytes = std::size_t{128} << 10;
    int threads = 64;
    bool concurrentBands = false;
    int (*deflateCall)(z_stream_s* stream, int flush) = nullptr;
};

// Writes a PNG of the width x height image through `sink`, in pieces. The first pass over the
// rows finds whether 256 colours or fewer suffice, and then keeps each pixel's index (one byte a
// pixel) for an indexed PNG with PLTE and, when any entry is not opaque, tRNS; with more colours
// it goes on to see whether every pixel is opaque, and a second pass encodes 8-bit RGB for an
// opaque image, else 8-bit RGBA, in memory that does not grow with the height. Either way the
// file decodes to the pixels as given. zlib level 3; indexed rows unfiltered, RGB and RGBA rows
// with the average filter. False for a size of 0 or
// over kMaxPngWritePixels, and when the sink fails or memory runs out; zlib failing otherwise
// throws std::runtime_error with zlib's words.
bool writePng(int width, int height, const PngRows& rows, const PngSink& sink, const PngDeflate& deflate = {});

// A PNG of width x height pixels that decodes to 8-bit RGBA: colours from rows of 0x00RRGGBB pixels, alpha 255
// where opaque(i) for pixel i (row by row) is true, else 0 with the colour 0, 0, 0. Fast
// compression. Empty when the encoder fails.
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows,
                                    const std::vector<bool>& opaque);

// An opaque PNG of the picture (colours 0x00BBGGRR), as encodeBmp24 makes a BMP of it. Empty
// when the encoder fails.
std::vector<std::uint8_t> encodePng(const Picture& picture);
