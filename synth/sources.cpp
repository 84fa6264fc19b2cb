#include "synth/sources.h"

#include <algorithm>
#include <atomic>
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

// Which pixels of the grid's top-left part of the image hold something.
std::vector<bool> pixelsThere(const ColourGrid& grid, const Sprite& sprite, const ImageFileFacts& facts)
{
    std::vector<bool> there(grid.cells.size());
    for (int y = 0; y < grid.height && y < sprite.height; ++y)
        for (int x = 0; x < grid.width && x < sprite.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * sprite.width + x;
            there[static_cast<std::size_t>(y) * grid.width + x] =
                facts.opaque.empty() ? sprite.pixels[at] != 0 : static_cast<bool>(facts.opaque[at]);
        }
    return there;
}

}  // namespace

std::vector<std::string> sourcePaths(const JobSpec& job)
{
    std::vector<std::string> paths = {job.tileAPath, job.tileBPath, job.maskPath[0], job.maskPath[1]};
    if (job.isometric != 0) paths.push_back(job.maskPath[2]);
    return paths;
}

Result<Sources> loadSources(const JobSpec& job, int threads)
{
    // The files are decoded side by side, and each grid plane is filled as soon as its image is
    // there: tile A's task makes the grids (tile A decides their size), the fills wait for it and
    // for their own image. The failures are then taken in the order of the paths, as when the
    // files are read one after the other.
    const std::vector<std::string> paths = sourcePaths(job);
    const std::size_t files = paths.size();
    std::vector<std::optional<Sprite>> images(files);
    std::vector<ImageFileFacts> facts(files);
    Sources s;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> decoded(files, 0);
    bool settled = false, gridAFailed = false, gridsBFailed = false;
    std::atomic<bool> outOfMemory{false};
    // Waits for the grids and for image k (none past the files); true when both are there.
    const auto waitFor = [&](std::size_t k) {
        std::unique_lock<std::mutex> locked(lock);
        changed.wait(locked, [&] { return settled && (k >= files || decoded[k]); });
        return images[0] && !gridAFailed && !gridsBFailed && (k >= files || images[k]);
    };
    const int bands = std::max(1, threads / 4);
    constexpr std::size_t kPlanes = 2 + MaskStack::kLayers;  // tile A, tile B, the mask layers
    runInParallel(files + 2 + kPlanes * static_cast<std::size_t>(bands), threads, [&](std::size_t task) {
        if (task < files) {
            images[task] = LoadSpriteImage(paths[task], &facts[task]);
            const std::lock_guard<std::mutex> locked(lock);
            if (task == 0 && images[0]) {
                s.W = images[0]->width;
                s.H = images[0]->height;
                try {
                    s.gridA.allocate(s.W, s.H);
                } catch (const std::bad_alloc&) {
                    gridAFailed = true;
                }
                try {
                    s.gridB.allocate(s.W, s.H);
                    s.maskStack.allocate(s.W, s.H);
                } catch (const std::bad_alloc&) {
                    gridsBFailed = true;
                }
            }
            settled |= task == 0;
            decoded[task] = 1;
            changed.notify_all();
            return;
        }
        // Where tiles A and B have something: one task each, as their bits share words across rows.
        if (task < files + 2) {
            const std::size_t k = task - files;
            if (!waitFor(k)) return;
            try {
                (k == 0 ? s.thereA : s.thereB) = pixelsThere(k == 0 ? s.gridA : s.gridB, *images[k], facts[k]);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
            return;
        }
        // A band of rows of one plane; a mask layer without a file is cleared.
        const std::size_t plane = (task - files - 2) / static_cast<std::size_t>(bands);
        const int band = static_cast<int>((task - files - 2) % static_cast<std::size_t>(bands));
        if (!waitFor(plane)) return;
        const int layer = static_cast<int>(plane) - 2;
        for (int y = s.H * band / bands; y < s.H * (band + 1) / bands; ++y) {
            if (plane == 0) ReadPixelRow(*images[0], y, s.W, &s.gridA.at(0, y));
            else if (plane == 1) ReadPixelRow(*images[1], y, s.W, &s.gridB.at(0, y));
            else if (plane < files) ReadPixelRow(*images[plane], y, s.W, &s.maskStack.at(layer, 0, y));
            else std::fill_n(&s.maskStack.at(layer, 0, y), s.W, Colour{0});
        }
    });
    if (!images[0] || gridAFailed) return cannotLoad(job.tileAPath);
    if (!images[1] || gridsBFailed) return cannotLoad(job.tileBPath);
    for (std::size_t k = 2; k < files; ++k)
        if (!images[k]) return cannotLoad(paths[k]);
    if (outOfMemory) return cannotLoad(job.tileBPath);
    s.tileAFormat = facts[0].format;
    s.tileA = std::move(*images[0]);
    s.tileB = std::move(*images[1]);
    for (std::size_t k = 2; k < files; ++k) s.maskSprite[k - 2] = std::move(*images[k]);
    return s;
}
