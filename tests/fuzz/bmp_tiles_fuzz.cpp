// Image loading and the tile build on arbitrary BMP or PNG bytes, square and isometric, with the
// panel, the sample map, the tile files and the Tiled files made from the result, in tile A's
// format. The bytes are every image of the job, then tile A alone beside small valid images; a
// PNG is tile A with its checksums made right, so that mutations get past the CRC and Adler-32
// checks to the chunks and pixels behind them.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/job_file.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "image/bmp_write.h"
#include "image/drawing_area.h"
#include "image/png_read.h"
#include "preview/frame_loop.h"
#include "preview/sample_map.h"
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

void writeJob(const char* name, const std::string& images, int isometric)
{
    std::string text = "_33vt+\nfuzz\n";
    const std::string f = folder() + "/";
    const std::string values[] = {f + images + "a.bmp", f + images + "b.bmp", f + images + "m0.bmp",
                                  f + images + "m1.bmp", f + images + "m2.bmp", f + "out",
                                  std::to_string(isometric), "1"};
    for (const std::string& v : values) text += "\n\n" + v + "\n";
    write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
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

// Smaller than the preview's, so that most of the sample map is clipped away.
constexpr int kAreaWidth = 256, kAreaHeight = 192;

void runJob(const char* name)
{
    const Result<JobSpec> job = readJobFile(folder() + "/" + name);
    if (!job) std::abort();  // the job files are written by LLVMFuzzerInitialize
    const Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) return;  // most inputs end here, with the message
    // Opened only for a set to draw.
    std::optional<DrawingArea> area = OpenDrawingArea(kAreaWidth, kAreaHeight);
    if (!area) return;
    drawPanel(*area, *loaded);
    drawSampleMap(*area, *loaded);
    const ImageFormat format = loaded->sources.tileAFormat;
    if (const Result<std::vector<ExportFile>> tiles = tileFiles(*loaded, format))
        for (const ExportFile& file : *tiles) file.bytes();
    tiledFiles(*loaded, format);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* n : {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"}) write(std::string("valid-") + n, standIn());
    writeJob("all-square.txt", "in-", 0);
    writeJob("all-iso.txt", "in-", 1);
    writeJob("a-square.txt", "mixed-", 0);
    writeJob("a-iso.txt", "mixed-", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const char* n : {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"}) write(std::string("in-") + n, bytes);
    write("mixed-a.bmp", looksLikePng(data, size) ? withChecksumsMadeRight(bytes) : bytes);
    for (const char* n : {"b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"})
        if (access((folder() + "/mixed-" + n).c_str(), F_OK) != 0) write(std::string("mixed-") + n, standIn());
    for (const char* job : {"all-square.txt", "all-iso.txt", "a-square.txt", "a-iso.txt"}) runJob(job);
    return 0;
}
