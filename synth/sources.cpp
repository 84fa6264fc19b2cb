#include "synth/sources.h"

#include <algorithm>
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
    // Waits for the grids and for image k (none past the files); true when both are there.
    const auto waitFor = [&](std::size_t k) {
        std::unique_lock<std::mutex> locked(lock);
        changed.wait(locked, [&] { return settled && (k >= files || decoded[k]); });
        return images[0] && !gridAFailed && !gridsBFailed && (k >= files || images[k]);
    };
    const int bands = std::max(1, threads / 4);
    constexpr std::size_t kPlanes = 2 + MaskStack::kLayers;  // tile A, tile B, the mask layers
    runInParallel(files + kPlanes * static_cast<std::size_t>(bands), threads, [&](std::size_t task) {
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
                    s.thereA.resize(s.gridA.cells.size());
                    s.thereB.resize(s.gridA.cells.size());
                } catch (const std::bad_alloc&) {
                    gridsBFailed = true;
                }
            }
            settled |= task == 0;
            decoded[task] = 1;
            changed.notify_all();
            return;
        }
        // A band of rows of one plane; a mask layer without a file is cleared. Tiles A and B
        // also say where they have something.
        const std::size_t plane = (task - files) / static_cast<std::size_t>(bands);
        const int band = static_cast<int>((task - files) % static_cast<std::size_t>(bands));
        if (!waitFor(plane)) return;
        const int layer = static_cast<int>(plane) - 2;
        const auto rowAt = [&s](int y) { return static_cast<std::size_t>(y) * s.W; };
        for (int y = s.H * band / bands; y < s.H * (band + 1) / bands; ++y) {
            if (plane == 0) {
                ReadPixelRow(*images[0], y, s.W, &s.gridA.at(0, y));
                rowThere(*images[0], facts[0], y, s.W, s.thereA.data() + rowAt(y));
            } else if (plane == 1) {
                ReadPixelRow(*images[1], y, s.W, &s.gridB.at(0, y));
                rowThere(*images[1], facts[1], y, s.W, s.thereB.data() + rowAt(y));
            }
            else if (plane < files) ReadPixelRow(*images[plane], y, s.W, &s.maskStack.at(layer, 0, y));
            else std::fill_n(&s.maskStack.at(layer, 0, y), s.W, Colour{0});
        }
    });
    if (!images[0] || gridAFailed) return cannotLoad(job.tileAPath);
    if (!images[1] || gridsBFailed) return cannotLoad(job.tileBPath);
    for (std::size_t k = 2; k < files; ++k)
        if (!images[k]) return cannotLoad(paths[k]);
    s.tileAFormat = facts[0].format;
    s.tileA = std::move(*images[0]);
    s.tileB = std::move(*images[1]);
    for (std::size_t k = 2; k < files; ++k) s.maskSprite[k - 2] = std::move(*images[k]);
    return s;
}
