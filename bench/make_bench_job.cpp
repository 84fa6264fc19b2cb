// Writes a job for the benchmarks into a folder: textured tiles A and B, three masks with red,
// green and (isometric jobs: outside the diamond) black, and job.txt naming them. Its output
// folder is FOLDER/out. The images are BMP files, or with FORMAT png PNG files whose black is
// transparent. With `fine` the tiles are fine-grained texture, as painted or photographic tiles
// are (each channel of each pixel one of 96 values: deflate saves little), and cover the whole
// rectangle, the masks too.
// Usage: make_bench_job FOLDER W H ISOMETRIC ROWSHIFT [bmp|png] [fine]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/bmp_write.h"
#include "image/pixel_format.h"
#include "image/png_write.h"

namespace {

constexpr Colour kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0);

unsigned hash(unsigned x, unsigned y, unsigned seed)
{
    unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Picture picture(int w, int h, auto colourAt)
{
    Picture p{w, h, {}};
    p.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y) * w + x] = colourAt(x, y);
    return p;
}

bool insideDiamond(int x, int y, int w, int h)
{
    const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
    return dx < 0 ? (dy < 0 ? -dx - dy : -dx + dy) < 0.5 : (dy < 0 ? dx - dy : dx + dy) < 0.5;
}

// A PNG of the picture, transparent where it is black.
std::vector<std::uint8_t> encodePngOf(const Picture& p)
{
    std::vector<std::uint32_t> rows(p.pixels.size());
    std::vector<bool> opaque(p.pixels.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = pixelFromColour(p.pixels[i]);
        opaque[i] = p.pixels[i] != 0;
    }
    return encodePng(p.width, p.height, rows.data(), opaque);
}

void write(const std::string& path, const Picture& p)
{
    const bool png = path.ends_with(".png");
    if (!writeFileBytes(path, png ? encodePngOf(p) : encodeBmp24(p))) {
        std::fprintf(stderr, "make_bench_job: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string ext = argc >= 7 ? argv[6] : "bmp";
    const bool fine = argc == 8 && std::string(argv[7]) == "fine";
    if (argc < 6 || argc > 8 || (ext != "bmp" && ext != "png") || (argc == 8 && !fine)) {
        std::fputs("usage: make_bench_job FOLDER W H ISOMETRIC ROWSHIFT [bmp|png] [fine]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const bool isometric = std::atoi(argv[4]) != 0;
    auto outside = [&](int x, int y) { return isometric && !fine && !insideDiamond(x, y, w, h); };
    // A channel of fine texture: one of 96 values around the base.
    auto grain = [](unsigned base, unsigned h) { return base + h % 96; };
    write(folder + "/a." + ext, picture(w, h, [&](int x, int y) {
              const unsigned n = hash(x, y, 1);
              if (fine) return rgb(grain(20, n), grain(100, n >> 8), grain(10, n >> 16));
              return outside(x, y) ? 0 : rgb(50 + n % 40 / 2, 120 + n % 40, 40);
          }));
    write(folder + "/b." + ext, picture(w, h, [&](int x, int y) {
              const unsigned n = hash(x, y, 2);
              if (fine) return rgb(grain(150, n), grain(130, n >> 8), grain(90, n >> 16));
              return outside(x, y) ? 0 : rgb(200 + n % 30, 180 + n % 30, 120);
          }));
    for (int layer = 0; layer < 3; ++layer)
        write(folder + "/mask" + std::to_string(layer) + "." + ext, picture(w, h, [&](int x, int y) {
                  if (outside(x, y)) return Colour{0};
                  // Each layer splits the tile along its own line.
                  const long split = layer == 0 ? 2L * x - w : layer == 1 ? 2L * (x + y) - w - h : 2L * y - h;
                  return split < 0 ? kGreen : kRed;
              }));
    // The job file's fixed layout: the magic line, then each value on the third line after the
    // last. Paths include the folder, so the job runs from any current directory.
    std::string job = "_33vt+\nbenchmark job\n";
    for (const std::string& value : {folder + "/a." + ext, folder + "/b." + ext, folder + "/mask0." + ext,
                                     folder + "/mask1." + ext, folder + "/mask2." + ext, folder + "/out", std::string(argv[4]), std::string(argv[5])})
        job += "\n# value below\n" + value + "\n";
    if (!writeFileBytes(folder + "/job.txt", {job.begin(), job.end()})) return 1;
    return 0;
}
