#include "synth/sources.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

#include "platform/work_threads.h"

namespace {

Failure cannotLoad(const std::string& path)
{
    return {"can't load '" + path + "'!"};
}

// Which pixels of row y of the grid's top-left part of the image hold something, into `to`
// (width bytes).
void rowThere(const Sprite& sprite, const ImageFileFacts& facts, int y, int width, std::uint8_t* to)
{
    const int inside = y < sprite.height ? std::min(width, sprite.width) : 0;
    const std::size_t at = static_cast<std::size_t>(y) * sprite.width;
    for (int x = 0; x < inside; ++x)
        to[x] = facts.opaque.empty() ? sprite.pixels[at + x] != 0 : static_cast<bool>(facts.opaque[at + x]);
    std::fill(to + inside, to + width, std::uint8_t{0});
}

}  // namespace

std::vector<std::string> sourcePaths(const JobSpec& job)
{
    std::vector<std::string> paths = {job.tileAPath, job.tileBPath, job.maskPath[0], job.maskPath[1]};
    if (job.isometric != 0) paths.push_back(job.maskPath[2]);
    return paths;
}

Result<Sources> loadSources(const JobSpec& job, int threads, SourceImages kept)
{
    // The files are decoded side by side, and each grid plane is filled as soon as its image is
    // there. Tile A decides the grids' size: the task of each other image waits for tile A's
    // before it makes its grid, and the fills wait for their plane's grid. The failures are
    // then taken in the order of the paths, as when the files are read one after the other.
    const std::vector<std::string> paths = sourcePaths(job);
    const std::size_t files = paths.size();
    constexpr std::size_t kPlanes = 2 + MaskStack::kLayers;  // tile A, tile B, the mask layers
    std::vector<std::optional<Sprite>> images(files);
    std::vector<ImageFileFacts> facts(files);
    Sources s;
    const auto gridOf = [&s](std::size_t plane) -> ColourGrid& {
        return plane == 0 ? s.gridA : plane == 1 ? s.gridB : s.maskStack.layers[plane - 2];
    };
    std::mutex lock;
    std::condition_variable changed;
    bool settled = false, gridAFailed = false, gridsBFailed = false;
    std::array<bool, kPlanes> ready{}, inPlace{};
    // Whether the image can become its grid: only when it has the grids' size exactly.
    const auto turnsIntoGrid = [&](std::size_t k) {
        return kept == SourceImages::intoGrids && images[k]->width == s.W && images[k]->height == s.H;
    };
    const auto makeGrid = [&](std::size_t plane, bool& failed) {
        try {
            if (!inPlace[plane]) gridOf(plane).allocate(s.W, s.H);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    const int bands = std::max(1, threads / 4);
    runInParallel(files + kPlanes * static_cast<std::size_t>(bands), threads, [&](std::size_t task) {
        if (task < files) {
            images[task] = LoadSpriteImage(paths[task], &facts[task]);
            std::unique_lock<std::mutex> locked(lock);
            if (task == 0) {
                if (images[0]) {
                    s.W = images[0]->width;
                    s.H = images[0]->height;
                    inPlace[0] = turnsIntoGrid(0);
                    makeGrid(0, gridAFailed);
                    try {
                        s.thereA.resize(static_cast<std::size_t>(s.W) * s.H);
                        s.thereB.resize(static_cast<std::size_t>(s.W) * s.H);
                    } catch (const std::bad_alloc&) {
                        gridsBFailed = true;
                    }
                    for (std::size_t plane = files; plane < kPlanes; ++plane) makeGrid(plane, gridsBFailed);
                }
                settled = true;
                std::fill(ready.begin() + static_cast<std::ptrdiff_t>(files), ready.end(), true);
            } else {
                changed.wait(locked, [&] { return settled; });
                if (images[0] && images[task]) {
                    inPlace[task] = turnsIntoGrid(task);
                    makeGrid(task, gridsBFailed);
                }
            }
            ready[task] = true;
            changed.notify_all();
            return;
        }
        // A band of rows of one plane; a mask layer without a file is cleared. Tiles A and B
        // also say where they have something, read before their pixels become colours.
        const std::size_t plane = (task - files) / static_cast<std::size_t>(bands);
        const int band = static_cast<int>((task - files) % static_cast<std::size_t>(bands));
        {
            std::unique_lock<std::mutex> locked(lock);
            changed.wait(locked, [&] { return ready[plane]; });
            if (!images[0] || gridAFailed || gridsBFailed || (plane < files && !images[plane])) return;
        }
        for (int y = s.H * band / bands; y < s.H * (band + 1) / bands; ++y) {
            if (plane < 2) {
                ThereMap& there = plane == 0 ? s.thereA : s.thereB;
                rowThere(*images[plane], facts[plane], y, s.W, there.data() + static_cast<std::size_t>(y) * s.W);
            }
            if (plane >= files) {
                std::fill_n(&gridOf(plane).at(0, y), s.W, Colour{0});
            } else if (inPlace[plane]) {
                std::uint32_t* row = images[plane]->row(y);
                std::transform(row, row + s.W, row, colourFromPixel);
            } else {
                ReadPixelRow(*images[plane], y, s.W, &gridOf(plane).at(0, y));
            }
        }
    });
    if (!images[0] || gridAFailed) return cannotLoad(job.tileAPath);
    if (!images[1] || gridsBFailed) return cannotLoad(job.tileBPath);
    for (std::size_t k = 2; k < files; ++k)
        if (!images[k]) return cannotLoad(paths[k]);
    s.tileAFormat = facts[0].format;
    for (std::size_t plane = 0; plane < files; ++plane) {
        Sprite& image = *images[plane];
        if (inPlace[plane]) gridOf(plane) = ColourGrid{s.W, s.H, std::move(image.pixels)};
        if (kept == SourceImages::intoGrids) continue;
        (plane == 0 ? s.tileA : plane == 1 ? s.tileB : s.maskSprite[plane - 2]) = std::move(image);
    }
    return s;
}
