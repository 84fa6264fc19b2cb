// Image loading and the tile build on arbitrary BMP or PNG bytes, square and isometric; every
// tile made is then encoded as BMP and PNG and blitted, plain and keyed, into a small drawing
// area at offsets that clip it on every side. The bytes are every image of the job, then tile A
// alone beside small valid images; a PNG is tile A with its checksums made right, so that
// mutations get past the CRC and Adler-32 checks to the chunks and pixels behind them.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "image/bmp_write.h"
#include "image/drawing_area.h"
#include "image/png_read.h"
#include "image/png_write.h"
#include "synth/job.h"
#include "synth/loaded_job.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

const std::string& folder()
{
    return fuzzFolder();
}

void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    if (!writeFileBytes(folder() + "/" + name, bytes)) std::abort();
}

// An 8 x 8 picture, red on the left, green on the right: a valid stand-in for the other images.
std::vector<std::uint8_t> standIn()
{
    Picture p{8, 8, std::vector<Colour>(64)};
    for (int i = 0; i < 64; ++i) p.pixels[static_cast<std::size_t>(i)] = i % 8 < 4 ? rgb(255, 0, 0) : rgb(0, 255, 0);
    return encodeBmp24(p);
}

JobSpec jobOf(const std::string& images, int isometric)
{
    const std::string f = folder() + "/" + images;
    return {.tileAPath = f + "a.bmp", .tileBPath = f + "b.bmp", .maskPath = {f + "m0.bmp", f + "m1.bmp", f + "m2.bmp"},
            .outputName = "", .isometric = isometric, .rowShift = 1};
}

std::uint32_t read32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void write32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The IDAT data as one zlib stream: its header check and Adler-32 set to what the inflated bytes
// give, written back into the chunks in place. Inflates at most 16 MiB.
void repairStream(std::vector<std::uint8_t>& png, const std::vector<std::pair<std::size_t, std::size_t>>& idats)
{
    std::vector<std::uint8_t> stream;
    for (const auto& [at, length] : idats) stream.insert(stream.end(), png.begin() + at, png.begin() + at + length);
    if (stream.size() < 2) return;
    stream[1] = static_cast<std::uint8_t>(stream[1] & 0xE0);
    stream[1] = static_cast<std::uint8_t>(stream[1] + (31 - (stream[0] << 8 | stream[1]) % 31) % 31);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return;
    std::vector<std::uint8_t> out(std::size_t{1} << 16);
    uLong adler = adler32(0, nullptr, 0);
    z.next_in = stream.data() + 2;
    z.avail_in = static_cast<uInt>(stream.size() - 2);
    int result = Z_OK;
    for (std::size_t total = 0; result == Z_OK && total < (std::size_t{16} << 20);) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        const std::size_t made = out.size() - z.avail_out;
        adler = adler32(adler, out.data(), static_cast<uInt>(made));
        total += made;
        if (made == 0 && result == Z_OK) break;
    }
    const std::size_t end = 2 + z.total_in;
    inflateEnd(&z);
    if (result == Z_STREAM_END && stream.size() - end >= 4) write32(stream.data() + end, static_cast<std::uint32_t>(adler));
    std::size_t from = 0;
    for (const auto& [at, length] : idats) {
        std::copy(stream.begin() + from, stream.begin() + from + length, png.begin() + at);
        from += length;
    }
}

// The PNG with its zlib stream repaired and every whole chunk's CRC recomputed.
std::vector<std::uint8_t> withChecksumsMadeRight(std::vector<std::uint8_t> png)
{
    std::vector<std::pair<std::size_t, std::size_t>> idats, chunks;
    for (std::size_t at = 8; png.size() - at >= 12;) {
        const std::size_t length = read32(&png[at]);
        if (png.size() - at - 12 < length) break;
        if (std::equal(&png[at + 4], &png[at + 8], "IDAT")) idats.emplace_back(at + 8, length);
        chunks.emplace_back(at, length);
        at += 12 + length;
    }
    repairStream(png, idats);
    for (const auto& [at, length] : chunks)
        write32(&png[at + 8 + length], static_cast<std::uint32_t>(crc32(0, &png[at + 4], static_cast<uInt>(length + 4))));
    return png;
}

// Smaller than most tiles, so that every blit is clipped.
constexpr int kAreaWidth = 24, kAreaHeight = 16;

// Each tile as both encoders write it, and drawn at offsets that put it past every edge.
void useTiles(const LoadedJob& loaded)
{
    std::optional<DrawingArea> area = OpenDrawingArea(kAreaWidth, kAreaHeight);
    if (!area) return;
    const Result<TransitionSet> coverage = transitionCoverage(loaded.job, loaded.sources);
    for (std::size_t n = 0; n < std::tuple_size_v<TransitionSet>; ++n) {
        const Sprite& tile = loaded.cells[n];
        encodeBmp24(tile.width, tile.height, tile.pixels.data());
        if (coverage) {
            const Sprite& there = (*coverage)[n];
            std::vector<bool> opaque(tile.pixels.size());
            for (std::size_t i = 0; i < opaque.size(); ++i) opaque[i] = there.pixels[i] != 0;
            encodePng(tile.width, tile.height, tile.pixels.data(), opaque);
        }
        const int offsets[][2] = {{0, 0}, {-tile.width / 2, -tile.height / 2}, {-tile.width + 1, 3},
                                  {kAreaWidth - 1, kAreaHeight - 1}, {5, -tile.height + 1}, {-7, kAreaHeight / 2}};
        for (const auto& [x, y] : offsets) {
            BlitSprite(*area, tile, x, y);
            BlitSpriteKeyed(*area, tile, x, y);
        }
    }
}

void runJob(const JobSpec& job)
{
    const Result<LoadedJob> loaded = loadJob(job);
    if (!loaded) return;  // most inputs end here, with the message
    useTiles(*loaded);
    // The check reads the cells along whatever shape tile A has.
    static_cast<void>(loadedSeamWarning(*loaded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const char* n : {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"}) write(std::string("in-") + n, bytes);
    write("mixed-a.bmp", looksLikePng(data, size) ? withChecksumsMadeRight(bytes) : bytes);
    for (const char* n : {"b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"})
        if (access((folder() + "/mixed-" + n).c_str(), F_OK) != 0) write(std::string("mixed-") + n, standIn());
    for (const std::string images : {"in-", "mixed-"})
        for (const int isometric : {0, 1}) runJob(jobOf(images, isometric));
    return 0;
}
