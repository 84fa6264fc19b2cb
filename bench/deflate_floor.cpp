// The floor of a batch run's PNG output: the time the writer's deflate takes for the same bytes
// on all cores and nothing else. Reads the PNG files given, inflates each one's image data back
// to its scanlines, then deflates all of them as the writer does (zlib level 3, parts of 128
// KiB, each on its own window sized to the part), every part of every file side by side on the
// machine's threads (QUILTFORGE_THREADS=N: N of them). Prints the median wall time in ms over
// RUNS runs (default 7).
// Usage: deflate_floor [--runs N] FILE.png...
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/work_threads.h"

namespace {

constexpr std::size_t kPartBytes = std::size_t{128} << 10;
constexpr int kLevel = 3;

std::uint32_t read32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The file's scanlines: its IDAT chunks joined and inflated; empty when that fails.
std::vector<std::uint8_t> scanlines(const std::uint8_t* file, std::size_t size)
{
    std::vector<std::uint8_t> z;
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::size_t length = read32(file + at);
        if (at + 12 + length > size) return {};
        if (std::equal(file + at + 4, file + at + 8, "IDAT")) z.insert(z.end(), file + at + 8, file + at + 8 + length);
        at += 12 + length;
    }
    std::vector<std::uint8_t> out(std::max<std::size_t>(z.size() * 4, 1 << 16));
    z_stream s{};
    inflateInit(&s);
    s.next_in = z.data();
    s.avail_in = static_cast<uInt>(z.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (s.total_out == out.size()) out.resize(out.size() * 2);
        s.next_out = out.data() + s.total_out;
        s.avail_out = static_cast<uInt>(out.size() - s.total_out);
        status = inflate(&s, Z_NO_FLUSH);
    }
    out.resize(s.total_out);
    inflateEnd(&s);
    return status == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

struct Part {
    const std::uint8_t* data;
    std::size_t count;
    int windowBits;
};

std::size_t deflated(const Part& part, std::vector<std::uint8_t>& out)
{
    z_stream s{};
    deflateInit2(&s, kLevel, Z_DEFLATED, -part.windowBits, std::max(1, part.windowBits - 7), Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&s, static_cast<uLong>(part.count)) + 16);
    s.next_in = const_cast<Bytef*>(part.data);
    s.avail_in = static_cast<uInt>(part.count);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    const std::size_t bytes = s.total_out;
    deflateEnd(&s);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 7, first = 1;
    if (argc > 2 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2])), first = 3;
    if (first >= argc) {
        std::fputs("usage: deflate_floor [--runs N] FILE.png...\n", stderr);
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> lines;
    for (int i = first; i < argc; ++i) {
        const PixelVector<std::uint8_t> file = readWholeFile(argv[i], std::int64_t{1} << 32);
        lines.push_back(scanlines(file.data(), file.size()));
        if (lines.back().empty()) {
            std::fprintf(stderr, "deflate_floor: cannot read the image data of %s\n", argv[i]);
            return 1;
        }
    }
    std::vector<Part> parts;
    for (const std::vector<std::uint8_t>& l : lines) {
        int bits = 9;
        while (bits < 15 && (std::size_t{1} << bits) < std::min(l.size(), kPartBytes)) ++bits;
        for (std::size_t at = 0; at < l.size(); at += kPartBytes) parts.push_back({l.data() + at, std::min(kPartBytes, l.size() - at), bits});
    }
    // QUILTFORGE_THREADS, as the batch command takes it, else every core.
    const char* set = std::getenv("QUILTFORGE_THREADS");
    const int threads = set && std::atoi(set) > 0 ? std::atoi(set) : hardwareThreads();
    std::vector<std::vector<std::uint8_t>> outputs(parts.size());
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::size_t> sizes(parts.size());
        const auto start = std::chrono::steady_clock::now();
        runInParallel(parts.size(), threads, [&](std::size_t k) { sizes[k] = deflated(parts[k], outputs[k]); });
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        bytes = 0;
        for (std::size_t n : sizes) bytes += n;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.2f\n", times[times.size() / 2]);
    std::fprintf(stderr, "deflate_floor: %zu parts on %d threads, %zu bytes deflated\n", parts.size(), threads, bytes);
    return 0;
}
