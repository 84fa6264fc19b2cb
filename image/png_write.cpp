#include "image/png_write.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "image/pixel_format.h"
#include "image/png_encoder.h"
#include "platform/pixel_memory.h"
#include "platform/work_threads.h"

using namespace png_encoder;

namespace {

// zlib level and row filters: the smallest files at the same speed, near the size ImageMagick's
// default writes for the same pixels (bench/README.md). Indexed rows are not filtered (filter
// byte 0); rows of an image with more colours, painted or photographic texture, get the average
// filter (3), which made such tiles 7 % smaller than none, more than sub, up or Paeth did.
constexpr int kCompressionLevel = 3;
constexpr std::uint8_t kManyColourFilter = 3;

// Rows are read in bands of kBandPixels pixels, whatever the height, and of at most this many
// rows.
constexpr int kMostBandRows = 64;

// With concurrent bands, the first pass gives each task a run of this many bands, its own
// palette over them: fewer palettes to merge than one a band, and still a task a core for a
// 2048 x 1024 tile.
constexpr int kRunBands = 4;

// Parts deflated side by side for one image; for an image of kBigImageData bytes of scanlines
// or more, one a core.
constexpr int kTileGroupParts = 4;
constexpr std::size_t kBigImageData = std::size_t{32} << 20;

// The most data an IDAT chunk holds: pieces handed to the sink stay small whatever the image.
constexpr std::size_t kChunkData = std::size_t{256} << 10;

}  // namespace

namespace png_encoder {

bool allOpaque(const std::uint32_t* pixels, std::size_t count)
{
    std::uint32_t all = 0xFF000000u;
    for (std::size_t i = 0; i < count; ++i) all &= pixels[i];
    return all == 0xFF000000u;
}

std::size_t indexPixels(Palette& palette, const std::uint32_t* pixels, std::size_t n, std::uint8_t* to)
{
    // Neighbours mostly share a colour: comparing with the last one saves most of the lookups.
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (pixels[i] != last || i == 0) {
            const int index = indexOf(palette, pixels[i]);
            if (index < 0) return i;
            last = pixels[i];
            lastIndex = static_cast<std::uint8_t>(index);
        }
        to[i] = lastIndex;
    }
    return n;
}

}  // namespace png_encoder

namespace {

// First pass: the image's palette and each pixel's index in it; from its 257th colour on only
// whether every pixel is opaque, up to the first that is not.
Kind findPalette(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, Palette& palette,
                 std::uint8_t* indices)
{
    bool indexed = true;
    for (int first = 0; first < bands.height; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(bands.width);
        if (indexed) {
            indexed = indexPixels(palette, pixels, n, indices) == n;
            indices += n;
        }
        if (!indexed && !allOpaque(pixels, n)) return Kind::rgba;
    }
    if (indexed) return Kind::indexed;
    for (int i = 0; i < palette.count; ++i)
        if (palette.entries[static_cast<std::size_t>(i)] >> 24 != 0xFF) return Kind::rgba;
    return Kind::rgb;
}

// A band's pixels on the thread that asks for them, kept for its next band and file: fresh
// memory costs more than the reuse.
std::uint32_t* threadBand(std::size_t pixels)
{
    thread_local std::unique_ptr<std::uint32_t[]> band;
    thread_local std::size_t size = 0;
    if (pixels > size) band.reset(new std::uint32_t[pixels]), size = pixels;
    return band.get();
}

// What one run of bands found: its colours in order of first appearance within the run, after
// those of the image's palette it started from (all of its pixels, unless the run or another
// found more than 256 colours first), and whether the pixels its colours do not cover are all
// opaque.
struct RunColours {
    std::vector<std::uint32_t> entries;
    int seeded = -1;  // entries of the image's palette the run started from; -1: it started empty
    bool overflow = false;
    bool opaque = true;
    bool done = false;
};

// The image's palette as far as the runs merged so far give it, under `lock`.
struct MergedRuns {
    std::mutex lock;
    Palette palette;
    std::size_t runs = 0;
    bool many = false;  // more than 256 colours in the runs merged
};

// Merges the runs that are done, in order, while the next one is; under merged.lock. A run that
// started from the palette of all runs before it adds its new colours in its order, so its
// indices are the image's already; any other run's colours go in one by one, and its remap
// takes its indices to theirs.
void mergeDoneRuns(MergedRuns& merged, std::vector<RunColours>& found, IndexRemap& remap)
{
    while (merged.runs < found.size() && found[merged.runs].done) {
        RunColours& run = found[merged.runs];
        if (run.overflow) merged.many = true;
        if (!merged.many && run.seeded < 0) {
            std::vector<std::uint8_t>& to = remap.remap[merged.runs];
            to.resize(run.entries.size());
            for (std::size_t i = 0; i < run.entries.size() && !merged.many; ++i) {
                const int index = indexOf(merged.palette, run.entries[i]);
                merged.many = index < 0;
                to[i] = static_cast<std::uint8_t>(index);
            }
        } else {
            for (std::size_t i = static_cast<std::size_t>(run.seeded); i < run.entries.size() && !merged.many; ++i)
                merged.many = indexOf(merged.palette, run.entries[i]) < 0;
        }
        ++merged.runs;
    }
}

// The first pass with rows that may be asked for concurrently: runs of bands on free threads,
// each with its own palette and its indices into it, merged in run order. Each colour enters
// the image's palette where its first run meets it, in that run's order, so the palette is
// findPalette's, entry for entry. A run that starts when every run before it is merged starts
// from their palette and needs no remap: on one thread, none does. Once the colours are too
// many, runs only look at whether their pixels are opaque, and the first that is not stops the
// rest.
Kind findPaletteByBands(const Bands& bands, const PngRows& rows, int threads, Palette& palette, std::uint8_t* indices,
                        IndexRemap& remap)
{
    const int runRows = bands.rows * kRunBands;
    const auto runs = static_cast<std::size_t>((bands.height + runRows - 1) / runRows);
    const auto width = static_cast<std::size_t>(bands.width);
    std::vector<RunColours> found(runs);
    remap.runRows = runRows;
    remap.remap.resize(runs);
    const auto merged = std::make_unique<MergedRuns>();
    std::atomic<bool> many{false}, translucent{false};
    runOnFreeThreads(runs, threads, [&](std::size_t run) {
        thread_local Palette local;
        RunColours& mine = found[run];
        {
            const std::lock_guard<std::mutex> locked(merged->lock);
            if (merged->runs == run) {
                local = merged->palette;
                mine.seeded = local.count;
            } else {
                local.index.fill(-1);
                local.count = 0;
            }
        }
        const int end = std::min(bands.height, static_cast<int>(run + 1) * runRows);
        for (int first = static_cast<int>(run) * runRows; first < end; first += bands.rows) {
            if (translucent.load(std::memory_order_relaxed)) return;
            const int count = std::min(bands.rows, end - first);
            std::uint32_t* pixels = threadBand(static_cast<std::size_t>(count) * width);
            rows(first, count, pixels);
            const std::size_t n = static_cast<std::size_t>(count) * width;
            bool covered = false;
            if (!mine.overflow && !many.load(std::memory_order_relaxed)) {
                covered = indexPixels(local, pixels, n, indices + static_cast<std::size_t>(first) * width) == n;
                if (!covered) mine.overflow = true, many = true;
            }
            if (!covered && !allOpaque(pixels, n)) {
                mine.opaque = false;
                translucent = true;
                return;
            }
        }
        mine.entries.assign(local.entries.begin(), local.entries.begin() + local.count);
        const std::lock_guard<std::mutex> locked(merged->lock);
        mine.done = true;
        mergeDoneRuns(*merged, found, remap);
        if (merged->many) many = true;
    });
    if (translucent) return Kind::rgba;
    if (!merged->many) {
        palette = merged->palette;
        return Kind::indexed;
    }
    for (const RunColours& run : found) {
        if (!run.opaque) return Kind::rgba;
        for (std::uint32_t colour : run.entries)
            if (colour >> 24 != 0xFF) return Kind::rgba;
    }
    return Kind::rgb;
}

}  // namespace

namespace png_encoder {

Bands bandsOf(int width, int height)
{
    return {width, height, std::clamp(static_cast<int>(kBandPixels) / width, 1, std::min(kMostBandRows, height))};
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

void addChunk(std::vector<std::uint8_t>& file, std::string_view type, const std::uint8_t* data, std::size_t count)
{
    const std::size_t at = file.size();
    file.resize(at + 12 + count);
    put32(&file[at], static_cast<std::uint32_t>(count));
    std::copy(type.begin(), type.end(), &file[at + 4]);
    std::copy(data, data + count, &file[at + 8]);
    const auto crc = crc32(0, &file[at + 4], static_cast<uInt>(4 + count));
    put32(&file[at + 8 + count], static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> fileHead(int width, int height, Kind kind, const Palette& palette)
{
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> file(std::begin(kSignature), std::end(kSignature));
    std::uint8_t header[13] = {};
    put32(header, static_cast<std::uint32_t>(width));
    put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bit depth; compression, filter method and interlace stay 0
    header[9] = kind == Kind::indexed ? 3 : kind == Kind::rgb ? 2 : 6;
    addChunk(file, "IHDR", header, sizeof header);
    if (kind != Kind::indexed) return file;
    std::vector<std::uint8_t> plte, trns;
    for (int i = 0; i < palette.count; ++i) {
        const std::uint32_t e = palette.entries[static_cast<std::size_t>(i)];
        plte.insert(plte.end(), {static_cast<std::uint8_t>(e >> 16), static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e)});
        trns.push_back(static_cast<std::uint8_t>(e >> 24));
    }
    addChunk(file, "PLTE", plte.data(), plte.size());
    if (std::any_of(trns.begin(), trns.end(), [](std::uint8_t a) { return a != 0xFF; }))
        addChunk(file, "tRNS", trns.data(), trns.size());
    return file;
}

}  // namespace png_encoder

namespace {

// IDAT (or fdAT) chunks of up to kChunkData bytes of the stream, each handed to the sink whole;
// after a failed sink nothing more is handed. A small image's chunk buffer is as small as its
// data: twelve 256 KiB buffers for twelve 2 KiB tiles cost a small job a fifth of its time.
struct IdatChunks {
    const PngSink& sink;
    std::size_t most;  // stream bytes a chunk holds
    DataChunks into;
    // An fdAT chunk's data starts with its sequence number.
    std::size_t prefix = into.sequence ? 4 : 0;
    PixelVector<std::uint8_t> memory = PixelVector<std::uint8_t>(8 + prefix + most + 4);
    std::size_t filled = 0;
    bool ok = true;

    std::uint8_t* chunk() { return memory.data(); }

    void put(const std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0 && ok) {
            const std::size_t n = std::min(count, most - filled);
            std::copy(bytes, bytes + n, chunk() + 8 + prefix + filled);
            filled += n, bytes += n, count -= n;
            if (filled == most) end();
        }
    }
    // Hands the chunk so far, if it holds anything.
    void end()
    {
        if (filled == 0 || !ok) return;
        const std::size_t length = prefix + filled;
        put32(chunk(), static_cast<std::uint32_t>(length));
        std::copy_n(into.type.data(), 4, chunk() + 4);
        if (into.sequence) put32(chunk() + 8, (*into.sequence)++);
        put32(chunk() + 8 + length, static_cast<std::uint32_t>(crc32(0, chunk() + 4, static_cast<uInt>(4 + length))));
        ok = sink(chunk(), 12 + length);
        filled = 0;
    }
};

// How one part is deflated: zlib's window and hash table sized to the data, up to its
// defaults; a small tile compresses the same with a window that holds all of it, and the
// default 256 KiB of state, cleared for each of twelve 2 KiB files, was a quarter of a 64 x 32
// job's time.
struct PartSettings {
    int windowBits;
    int memLevel;
};

PartSettings settingsFor(std::size_t partData)
{
    int bits = 9;  // zlib's smallest window
    while (bits < 15 && (std::size_t{1} << bits) < partData) ++bits;
    return {bits, std::max(1, bits - 7)};
}

// Bytes that are written before they are read: no page is touched, and so made resident, for
// nothing. Pixel memory: in a run on many threads a part's buffers, of 128 KiB and more, are cut
// from its shared mappings.
struct Buffer {
    PixelVector<std::uint8_t> bytes;

    void reserve(std::size_t n)
    {
        if (n > bytes.size()) bytes = PixelVector<std::uint8_t>(n);
    }
};

struct DeflatedPart {
    Buffer out;
    std::size_t outBytes = 0;
    uLong adler = 1;
    std::size_t length = 0;  // of the data deflated
};

// A raw deflate stream of the bytes on its own window: the last part ends the stream, any
// other ends on a byte boundary with a sync flush, so the next part's blocks follow it.
// A thread's deflate state, kept from part to part and reset for each: zlib's state for a full
// window is a quarter of a megabyte, memory the allocator takes fresh from the kernel and gives
// back for every part it is made for. A reset state compresses exactly as a new one.
struct KeptDeflate {
    z_stream stream{};
    PartSettings settings{0, 0};
    bool made = false;

    ~KeptDeflate()
    {
        if (made) deflateEnd(&stream);
    }
};

// A zlib call that failed: no memory is std::bad_alloc, as from any allocation; anything else
// is zlib's own failure, in its words.
[[noreturn]] void zlibFailed(const char* call, int status)
{
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    throw std::runtime_error(std::string("zlib's ") + call + " failed: " + zError(status));
}

z_stream& deflateStateFor(PartSettings settings)
{
    thread_local KeptDeflate kept;
    if (kept.made && kept.settings.windowBits == settings.windowBits && kept.settings.memLevel == settings.memLevel) {
        if (const int status = deflateReset(&kept.stream); status != Z_OK) zlibFailed("deflateReset", status);
        return kept.stream;
    }
    if (kept.made) deflateEnd(&kept.stream), kept.made = false;
    kept.stream = z_stream{};
    const int status = deflateInit2(&kept.stream, kCompressionLevel, Z_DEFLATED, -settings.windowBits, settings.memLevel, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) zlibFailed("deflateInit2", status);
    kept.settings = settings;
    kept.made = true;
    return kept.stream;
}

using DeflateCall = int (*)(z_stream_s* stream, int flush);

void deflatePart(const std::uint8_t* data, std::size_t count, bool last, PartSettings settings, DeflateCall call, DeflatedPart& part)
{
    z_stream& s = deflateStateFor(settings);
    part.out.reserve(deflateBound(&s, static_cast<uLong>(count)) + 16);
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(count);
    s.next_out = part.out.bytes.data();
    s.avail_out = static_cast<uInt>(part.out.bytes.size());
    // The bound holds the whole stream with its flush, so one call does it.
    const int status = call(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) zlibFailed("deflate", status);
    if (last ? status != Z_STREAM_END : s.avail_in != 0 || s.avail_out == 0)
        throw std::runtime_error("zlib's deflate failed: the data did not fit the bound it gave");
    part.outBytes = s.total_out;
    part.adler = adler32(1, data, static_cast<uInt>(count));
    part.length = count;
}

// Gives the scanline bytes [from, from + count) of the image data: a pointer to them, or to
// `scratch` after filling it.
using ScanlineBytes = std::function<const std::uint8_t*(std::size_t from, std::size_t count, Buffer& scratch)>;

// The zlib stream of the scanlines, in IDAT chunks: a group of parts at a time (one part a
// thread), the group's parts deflated side by side and handed on in order, their Adler-32 sums
// combined into the stream's.
struct ImageData {
    std::size_t total;  // scanline bytes in all
    std::size_t partBytes;
    int threads;
    int leastParts = 1, mostParts = 1;  // in a group
    std::size_t groupBytes;             // the most a group holds
    PartSettings settings;
    DeflateCall deflateCall;
    IdatChunks& chunks;
    std::vector<DeflatedPart> parts;
    std::size_t done = 0;
    uLong adler = 1;

    ImageData(std::size_t total, const PngDeflate& split, IdatChunks& chunks)
        : total(total), partBytes(std::max<std::size_t>(split.partBytes, 1)), threads(std::max(split.threads, 1)),
          settings(settingsFor(std::min(total, partBytes))), deflateCall(split.deflateCall ? split.deflateCall : deflate),
          chunks(chunks)
    {
        // Tiles are written many at once: a few parts a file keep the memory of twelve files in
        // flight small (every part's buffers are fresh memory), and a group takes more only
        // when threads are free to deflate them. A big image, the atlas, is mostly written
        // alone after the tiles: a part for every core.
        mostParts = std::clamp(threads, 1, hardwareThreads());
        leastParts = std::min(mostParts, total >= kBigImageData ? hardwareThreads() : kTileGroupParts);
        groupBytes = std::min(total, static_cast<std::size_t>(mostParts) * partBytes);
        parts.resize((groupBytes + partBytes - 1) / partBytes);  // their buffers made when first used
        const auto cmf = static_cast<std::uint8_t>((settings.windowBits - 8) << 4 | 8);
        const auto flg = static_cast<std::uint8_t>(1 << 6);  // a fast level
        const std::uint8_t head[2] = {cmf, static_cast<std::uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31)};
        chunks.put(head, 2);
    }

    // The bytes of the next group: a part for this thread and each one free now, within
    // [leastParts, mostParts]. The parts' bounds stay whole multiples of partBytes whatever the
    // groups, so the file is the same.
    std::size_t nextGroup() const
    {
        const int free = mostParts > leastParts ? 1 + freeThreads() : leastParts;
        return std::min(total - done, static_cast<std::size_t>(std::clamp(free, leastParts, mostParts)) * partBytes);
    }

    // Deflates the next `count` bytes, at most groupBytes, and hands them on.
    void deflateGroup(std::size_t count, const ScanlineBytes& bytes)
    {
        if (!chunks.ok) return;  // the sink failed: nothing more is written
        const std::size_t n = (count + partBytes - 1) / partBytes;
        const bool lastGroup = done + count == total;
        runOnFreeThreads(n, threads, [&](std::size_t k) {
            const std::size_t from = k * partBytes, length = std::min(partBytes, count - from);
            // Kept by the thread for its next part: fresh memory costs more than the copy.
            thread_local Buffer scratch;
            deflatePart(bytes(done + from, length, scratch), length, lastGroup && k + 1 == n, settings, deflateCall, parts[k]);
        }, Tasks::neverWait);
        for (std::size_t k = 0; k < n; ++k) {
            chunks.put(parts[k].out.bytes.data(), parts[k].outBytes);
            adler = adler32_combine(adler, parts[k].adler, static_cast<z_off_t>(parts[k].length));
        }
        done += count;
    }

    // After the last scanline: the Adler-32 sum, and the last chunk.
    void end()
    {
        std::uint8_t sum[4];
        put32(sum, static_cast<std::uint32_t>(adler));
        chunks.put(sum, 4);
        chunks.end();
    }
};

// The average filter of bytes [begin, end) of a row: each byte less the mean, rounded down, of
// the byte one pixel to its left and the byte above it (0 past the left edge), into `to`.
void averageFilter(const std::uint8_t* row, const std::uint8_t* above, std::size_t begin, std::size_t end,
                   std::size_t pixelBytes, std::uint8_t* to)
{
    std::size_t i = begin;
    for (; i < pixelBytes && i < end; ++i) *to++ = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
    for (; i < end; ++i) {
        const unsigned left = row[i - pixelBytes], up = above[i];
        *to++ = static_cast<std::uint8_t>(row[i] - ((left + up) >> 1));
    }
}

// A row of pixels as samples: red, green, blue and, for four samples, alpha.
void toSamples(const std::uint32_t* in, std::size_t width, std::size_t samples, std::uint8_t* out)
{
    for (std::size_t x = 0; x < width; ++x, ++in, out += samples) {
        out[0] = static_cast<std::uint8_t>(*in >> 16);
        out[1] = static_cast<std::uint8_t>(*in >> 8);
        out[2] = static_cast<std::uint8_t>(*in);
        if (samples == 4) out[3] = static_cast<std::uint8_t>(*in >> 24);
    }
}

// Scanline bytes [from, from + count) into `to`, each scanline a filter byte and then rowBytes
// bytes of the row: the filter byte where a scanline starts, and for each stretch of a row
// within the range, samples(row, first, n, at) making its bytes first to first + n at `at`.
template <typename Samples>
void makeScanlines(std::size_t from, std::size_t count, std::size_t rowBytes, std::uint8_t filter, std::uint8_t* to,
                   const Samples& samples)
{
    const std::size_t line = 1 + rowBytes;
    for (std::size_t at = from, end = from + count; at < end;) {
        const std::size_t row = at / line, column = at % line;
        if (column == 0) {
            *to++ = filter;
            ++at;
            continue;
        }
        const std::size_t n = std::min(line - column, end - at);
        samples(row, column - 1, n, to);
        to += n, at += n;
    }
}

// An indexed image's scanlines straight from the first pass's indices, through a run's remap
// when it has one: each part's bytes are made where it is deflated.
void writeIndexedData(const std::uint8_t* indices, std::size_t width, const IndexRemap& remap, ImageData& data)
{
    const ScanlineBytes bytes = [&](std::size_t from, std::size_t count, Buffer& scratch) {
        scratch.reserve(count);
        makeScanlines(from, count, width, 0, scratch.bytes.data(), [&](std::size_t row, std::size_t first, std::size_t n, std::uint8_t* to) {
            const std::uint8_t* in = indices + row * width + first;
            const std::vector<std::uint8_t>* toImage =
                remap.remap.empty() ? nullptr : &remap.remap[row / static_cast<std::size_t>(remap.runRows)];
            if (!toImage || toImage->empty()) {
                std::copy_n(in, n, to);
            } else {
                const std::uint8_t* map = toImage->data();
                for (std::size_t i = 0; i < n; ++i) to[i] = map[in[i]];
            }
        });
        return scratch.bytes.data();
    };
    while (data.done < data.total && data.chunks.ok) data.deflateGroup(data.nextGroup(), bytes);
}

// The rows of an image of many colours a band at a time from the top, filtered and gathered a
// group at a time on the calling thread.
void writeRowsInOrder(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, std::size_t samples, ImageData& data)
{
    const auto width = static_cast<std::size_t>(bands.width);
    Buffer group;
    group.reserve(data.groupBytes);
    std::size_t filled = 0, size = data.nextGroup();
    const ScanlineBytes inGroup = [&](std::size_t from, std::size_t, Buffer&) { return group.bytes.data() + (from - data.done); };
    const auto append = [&](const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const std::size_t n = std::min(count, size - filled);
            std::copy_n(bytes, n, group.bytes.data() + filled);
            filled += n, bytes += n, count -= n;
            if (filled == size) {
                data.deflateGroup(filled, inGroup);
                filled = 0;
                if (data.done < data.total) size = data.nextGroup();
            }
        }
    };
    const std::size_t rowBytes = samples * width;
    const std::unique_ptr<std::uint8_t[]> line(new std::uint8_t[1 + rowBytes]);
    std::vector<std::uint8_t> raw(rowBytes), above(rowBytes, 0);  // the row above the first is zero
    line[0] = kManyColourFilter;
    for (int first = 0; first < bands.height && data.chunks.ok; first += bands.rows) {
        const int count = std::min(bands.rows, bands.height - first);
        rows(first, count, pixels);
        for (int r = 0; r < count; ++r) {
            toSamples(pixels + static_cast<std::size_t>(r) * width, width, samples, raw.data());
            averageFilter(raw.data(), above.data(), 0, rowBytes, samples, line.get() + 1);
            append(line.get(), 1 + rowBytes);
            raw.swap(above);
        }
    }
}

// The same scanlines with rows that may be asked for concurrently: for each group of parts,
// the rows it touches that were not asked for yet, by bands on free threads, as samples; then
// each part filters its bytes from them where it is deflated. The samples of the last two rows
// stay for the next group, which may start inside the last and filters against the row above.
void writeRowsByBands(const Bands& bands, const PngRows& rows, std::size_t samples, ImageData& data)
{
    const auto width = static_cast<std::size_t>(bands.width);
    const std::size_t rowBytes = samples * width, line = 1 + rowBytes;
    const std::size_t most = std::min(static_cast<std::size_t>(bands.height), data.groupBytes / line + 3);
    Buffer raw;  // samples of rows [rawFirst, asked)
    raw.reserve(most * rowBytes);
    const std::vector<std::uint8_t> zero(rowBytes, 0);  // above the first row
    std::size_t rawFirst = 0, asked = 0;
    const ScanlineBytes filtered = [&](std::size_t from, std::size_t count, Buffer& scratch) {
        scratch.reserve(count);
        makeScanlines(from, count, rowBytes, kManyColourFilter, scratch.bytes.data(),
                      [&](std::size_t row, std::size_t first, std::size_t n, std::uint8_t* to) {
                          const std::uint8_t* samplesOf = raw.bytes.data() + (row - rawFirst) * rowBytes;
                          const std::uint8_t* above = row == 0 ? zero.data() : samplesOf - rowBytes;
                          averageFilter(samplesOf, above, first, first + n, samples, to);
                      });
        return scratch.bytes.data();
    };
    while (data.done < data.total && data.chunks.ok) {
        const std::size_t count = data.nextGroup();
        const std::size_t firstRow = data.done / line, endRow = (data.done + count - 1) / line + 1;
        const std::size_t keep = firstRow == 0 ? 0 : firstRow - 1;
        std::memmove(raw.bytes.data(), raw.bytes.data() + (keep - rawFirst) * rowBytes, (asked - keep) * rowBytes);
        rawFirst = keep;
        const auto newRows = static_cast<int>(endRow - asked);
        const auto start = static_cast<int>(asked);
        const auto runs = static_cast<std::size_t>((newRows + bands.rows - 1) / bands.rows);
        runOnFreeThreads(runs, data.threads, [&](std::size_t k) {
            const int first = start + static_cast<int>(k) * bands.rows, n = std::min(bands.rows, start + newRows - first);
            std::uint32_t* pixels = threadBand(static_cast<std::size_t>(n) * width);
            rows(first, n, pixels);
            std::uint8_t* to = raw.bytes.data() + (static_cast<std::size_t>(first) - rawFirst) * rowBytes;
            for (int r = 0; r < n; ++r) toSamples(pixels + static_cast<std::size_t>(r) * width, width, samples, to + static_cast<std::size_t>(r) * rowBytes);
        });
        asked = endRow;
        data.deflateGroup(count, filtered);
    }
}

}  // namespace

bool png_encoder::writeImageData(const Bands& bands, const PngRows& rows, std::uint32_t* pixels, Kind kind, const std::uint8_t* indices,
                                 const IndexRemap& remap, const PngDeflate& split, const PngSink& sink, DataChunks into)
{
    const auto width = static_cast<std::size_t>(bands.width);
    const std::size_t samples = kind == Kind::indexed ? 1 : kind == Kind::rgb ? 3 : 4;
    const std::size_t total = static_cast<std::size_t>(bands.height) * (1 + samples * width);
    IdatChunks chunks{sink, std::min(kChunkData, total + total / 8 + 64), into};
    ImageData data(total, split, chunks);
    if (kind == Kind::indexed) writeIndexedData(indices, width, remap, data);
    else if (split.concurrentBands) writeRowsByBands(bands, rows, samples, data);
    else writeRowsInOrder(bands, rows, pixels, samples, data);
    if (chunks.ok) data.end();
    return chunks.ok;
}

namespace {

bool writeWholePng(int width, int height, const PngRows& rows, const PngSink& sink, const PngDeflate& split)
{
    const Bands bands = bandsOf(width, height);
    // Bands asked for concurrently go into each thread's own band buffer instead.
    const std::unique_ptr<std::uint32_t[]> pixels(
        split.concurrentBands ? nullptr : new std::uint32_t[static_cast<std::size_t>(bands.rows) * static_cast<std::size_t>(width)]);
    // Tiles often have few colours: then one byte a pixel and a palette, as image editors write
    // them; otherwise three or four. All decode to the same 8-bit RGBA.
    const auto palette = std::make_unique<Palette>();
    PixelVector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    IndexRemap remap;
    const Kind kind = split.concurrentBands
                          ? findPaletteByBands(bands, rows, std::max(split.threads, 1), *palette, indices.data(), remap)
                          : findPalette(bands, rows, pixels.get(), *palette, indices.data());
    const std::vector<std::uint8_t> head = fileHead(width, height, kind, *palette);
    if (!sink(head.data(), head.size()) ||
        !writeImageData(bands, rows, pixels.get(), kind, indices.data(), remap, split, sink))
        return false;
    static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return sink(kEnd, sizeof kEnd);
}

// 0xAARRGGBB of a pixel as written: transparent pixels are all transparent black.
std::uint32_t rgbaOf(std::uint32_t pixel, bool opaque)
{
    return opaque ? 0xFF000000u | (pixel & 0x00FFFFFF) : 0;
}

}  // namespace

bool writePng(int width, int height, const PngRows& rows, const PngSink& sink, const PngDeflate& deflate)
{
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPngWritePixels) return false;
    try {
        return writeWholePng(width, height, rows, sink, deflate);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows, const std::vector<bool>& opaque)
{
    std::vector<std::uint8_t> bytes;
    const auto band = [&](int first, int count, std::uint32_t* to) {
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < n; ++i) to[i] = rgbaOf(rows[from + i], opaque[from + i]);
    };
    const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    if (!writePng(width, height, band, append)) return {};
    return bytes;
}

std::vector<std::uint8_t> encodePng(const Picture& picture)
{
    std::vector<std::uint8_t> bytes;
    const auto band = [&picture](int first, int count, std::uint32_t* to) {
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(picture.width);
        const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(picture.width);
        for (std::size_t i = 0; i < n; ++i) to[i] = 0xFF000000u | pixelFromColour(picture.pixels[from + i]);
    };
    const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    if (!writePng(picture.width, picture.height, band, append)) return {};
    return bytes;
}
