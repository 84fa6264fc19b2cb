// writePng on five kinds of image, on one core and with a helper for every core (rows in order
// or concurrent bands), beside zlib alone deflating the scanlines the file holds (same level and
// settings, one call, rows unfiltered): what the writer adds to the compression it cannot avoid.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/png_write.h"
#include "platform/work_threads.h"

namespace {

struct Kind {
    const char* name;
    int width, height;
    int bytesPerPixel;  // 1: indexed, 3: RGB, 4: RGBA
    std::uint32_t (*pixel)(int x, int y);
};

std::uint32_t mixed(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The bench jobs' tile texture: 40 greens at random, a new colour most pixels.
std::uint32_t textured(int x, int y)
{
    const std::uint32_t n = mixed(x, y) % 40;
    return 0xFF000000u | (50 + n / 2) << 16 | (120 + n) << 8 | 40;
}

// Runs of one colour along the rows, transparent outside a diamond.
std::uint32_t flat(int x, int y)
{
    if ((x > 1024 ? 2048 - x : x) + (y > 512 ? 1024 - y : y) * 2 < 512) return 0;
    return 0xFF000000u | static_cast<std::uint32_t>((x / 37 + y / 11) % 12) * 0x0F0A05u;
}

std::uint32_t noise(int x, int y)
{
    return mixed(x, y);
}

// Fine texture, as the bench's fine jobs: every channel one of 96 values, all opaque.
std::uint32_t fine(int x, int y)
{
    const std::uint32_t h = mixed(x, y);
    return 0xFF000000u | (h % 96) << 16 | (h / 96 % 96) << 8 | (h / 9216 % 96);
}

constexpr Kind kKinds[] = {
    {"2048 x 1024 textured, indexed", 2048, 1024, 1, textured},
    {"2048 x 1024 flat, indexed", 2048, 1024, 1, flat},
    {"512 x 512 noise, RGBA", 512, 512, 4, noise},
    {"1024 x 512 fine, RGB", 1024, 512, 3, fine},
    {"4096 x 4096 textured, indexed", 4096, 4096, 1, textured},
};

std::vector<std::uint32_t> imageOf(const Kind& kind)
{
    std::vector<std::uint32_t> image;
    image.reserve(static_cast<std::size_t>(kind.width) * kind.height);
    for (int y = 0; y < kind.height; ++y)
        for (int x = 0; x < kind.width; ++x) image.push_back(kind.pixel(x, y));
    return image;
}

void writeEach(benchmark::State& state, const Kind& kind, const PngDeflate& deflate)
{
    const std::vector<std::uint32_t> image = imageOf(kind);
    const PngRows rows = [&](int first, int count, std::uint32_t* to) {
        const auto* from = image.data() + static_cast<std::size_t>(first) * kind.width;
        std::copy(from, from + static_cast<std::size_t>(count) * kind.width, to);
    };
    std::size_t size = 0;
    const PngSink sink = [&size](const std::uint8_t*, std::size_t count) {
        size += count;
        return true;
    };
    for (auto _ : state) {
        size = 0;
        if (!writePng(kind.width, kind.height, rows, sink, deflate)) state.SkipWithError("writePng failed");
    }
    state.SetLabel(std::string(kind.name) + (deflate.concurrentBands ? ", concurrent bands, " : ", ") + std::to_string(size) + " B");
}

// On one core: registered first, these run before any helper thread is started.
void BM_WritePng(benchmark::State& state)
{
    writeEach(state, kKinds[state.range(0)], {});
}
BENCHMARK(BM_WritePng)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// With a helper for every core parked: range(1) 0 asks for the rows in order from the top (the
// parts still deflated side by side), 1 concurrently (PngDeflate::concurrentBands).
void BM_WritePngOnAllCores(benchmark::State& state)
{
    runInParallel(static_cast<std::size_t>(hardwareThreads()), hardwareThreads(), [](std::size_t) {});
    PngDeflate deflate;
    deflate.concurrentBands = state.range(1) != 0;
    writeEach(state, kKinds[state.range(0)], deflate);
}
BENCHMARK(BM_WritePngOnAllCores)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The scanlines of the file, a zero filter byte and the samples of each row; for an indexed
// image the colour's place in order of first appearance.
std::vector<std::uint8_t> scanlinesOf(const Kind& kind)
{
    const std::vector<std::uint32_t> image = imageOf(kind);
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> lines;
    for (int y = 0; y < kind.height; ++y) {
        lines.push_back(0);
        for (int x = 0; x < kind.width; ++x) {
            const std::uint32_t p = image[static_cast<std::size_t>(y) * kind.width + x];
            if (kind.bytesPerPixel > 1) {
                lines.insert(lines.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
                if (kind.bytesPerPixel == 4) lines.push_back(std::uint8_t(p >> 24));
                continue;
            }
            const auto at = std::find(palette.begin(), palette.end(), p);
            lines.push_back(static_cast<std::uint8_t>(at - palette.begin()));
            if (at == palette.end()) palette.push_back(p);
        }
    }
    return lines;
}

void BM_DeflateOnly(benchmark::State& state)
{
    const Kind& kind = kKinds[state.range(0)];
    std::vector<std::uint8_t> lines = scanlinesOf(kind);
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(lines.size())));
    uLong size = 0;
    for (auto _ : state) {
        z_stream z{};
        deflateInit2(&z, 3, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = lines.data();
        z.avail_in = static_cast<uInt>(lines.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
        size = z.total_out;
        deflateEnd(&z);
    }
    state.SetLabel(std::string(kind.name) + ", " + std::to_string(size) + " B");
}
BENCHMARK(BM_DeflateOnly)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
