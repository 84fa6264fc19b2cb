#pragma once
// Animated PNG: frames of one size that browsers play in a loop, each for its own delay, and
// that a reader without animation shows as the first frame.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/colour.h"
#include "image/png_write.h"

// Gives rows [first, first + count) of frame `frame` as PngRows gives them of a still image:
// `width` pixels of 0xAARRGGBB a row. Asked for on the calling thread, frame after frame, each
// frame's bands in order from the top, twice over each frame: in a first pass over all frames,
// which finds whether 256 colours or fewer suffice for all of them (stopping at the first pixel
// that is not opaque once they do not), and in the pass that encodes each frame. With
// PngDeflate::concurrentBands the second pass of an RGB or RGBA frame asks by bands on free
// threads, as writePng does.
using ApngRows = std::function<void(int frame, int first, int count, std::uint32_t* to)>;

// A frame's delay: 1 ms to 65535 ms, stored as a fraction of a second (ms / 1000).
inline constexpr int kMostApngDelayMs = 65535;
// The most frames a file holds: far more than a tile animation plays, and sequence numbers
// stay small.
inline constexpr int kMostApngFrames = 1 << 16;

// Writes an animated PNG of frames of width x height through `sink`, in pieces: one frame for
// each delay, delaysMs[f] the time frame f shows, the whole played in an endless loop. Each
// frame covers the whole picture and replaces the one before (no offset, no disposal, no
// blending). All frames share one colour type, as writePng picks it from the pixels of all of
// them: indexed with one palette when 256 colours or fewer suffice for all the frames, else
// 8-bit RGB when every pixel is opaque, else 8-bit RGBA; the same filters and deflate.
// One delay makes a still PNG, the bytes writePng writes of frame 0 (a still image has no
// delay). False for a size writePng refuses, no frame or more than kMostApngFrames, a delay out
// of range, rows that give a colour in the second pass that the first did not see, a failing
// sink, or no memory; zlib failing otherwise throws std::runtime_error with zlib's words.
bool writeApng(int width, int height, std::span<const int> delaysMs, const ApngRows& rows, const PngSink& sink,
               const PngDeflate& deflate = {});

struct ApngPicture {
    const Picture& picture;
    int delayMs;
};

// An opaque animated PNG of the pictures (colours 0x00BBGGRR), each for its delay, as
// encodePng(Picture) makes a still one; one picture makes exactly encodePng's bytes. Empty when
// the pictures differ in size or writeApng refuses them.
std::vector<std::uint8_t> encodeApng(std::span<const ApngPicture> frames);
