#include "synth/sources.h"

#include <algorithm>
#include <atomic>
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
    // The five files are decoded side by side; the failures are then taken in the order of the
    // paths, as when they are read one after the other.
    const std::vector<std::string> paths = sourcePaths(job);
    std::vector<std::optional<Sprite>> images(paths.size());
    std::vector<ImageFileFacts> facts(paths.size());
    runInParallel(paths.size(), threads, [&](std::size_t n) { images[n] = LoadSpriteImage(paths[n], &facts[n]); });
    Sources s;
    if (!images[0]) return cannotLoad(job.tileAPath);
    s.tileAFormat = facts[0].format;
    s.tileA = std::move(*images[0]);
    s.W = s.tileA.width;
    s.H = s.tileA.height;
    try {
        s.gridA.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        return cannotLoad(job.tileAPath);
    }
    if (!images[1]) return cannotLoad(job.tileBPath);
    s.tileB = std::move(*images[1]);
    try {
        s.gridB.allocate(s.W, s.H);
        s.maskStack.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        return cannotLoad(job.tileBPath);
    }
    for (std::size_t layer = 0; layer + 2 < paths.size(); ++layer)
        if (!images[layer + 2]) return cannotLoad(paths[layer + 2]);
    for (std::size_t layer = 0; layer + 2 < paths.size(); ++layer) s.maskSprite[layer] = std::move(*images[layer + 2]);
    const int maskFiles = static_cast<int>(paths.size()) - 2;
    // The five planes (tile A, tile B, the three mask layers; a layer without a file is cleared)
    // are filled side by side in bands of rows. Where tiles A and B have something is one task
    // each: their bits share words across the rows.
    const int bands = std::max(1, threads / 4);
    constexpr int kPlanes = 2 + MaskStack::kLayers;
    std::atomic<bool> outOfMemory{false};
    runInParallel(2 + static_cast<std::size_t>(kPlanes * bands), threads, [&](std::size_t task) {
        if (task < 2) {
            try {
                if (task == 0) s.thereA = pixelsThere(s.gridA, s.tileA, facts[0]);
                else s.thereB = pixelsThere(s.gridB, s.tileB, facts[1]);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
            return;
        }
        const int plane = static_cast<int>(task - 2) / bands, band = static_cast<int>(task - 2) % bands;
        const int layer = plane - 2;
        for (int y = s.H * band / bands; y < s.H * (band + 1) / bands; ++y) {
            if (plane == 0) ReadPixelRow(s.tileA, y, s.W, &s.gridA.at(0, y));
            else if (plane == 1) ReadPixelRow(s.tileB, y, s.W, &s.gridB.at(0, y));
            else if (layer < maskFiles) ReadPixelRow(s.maskSprite[static_cast<std::size_t>(layer)], y, s.W, &s.maskStack.at(layer, 0, y));
            else std::fill_n(&s.maskStack.at(layer, 0, y), s.W, Colour{0});
        }
    });
    if (outOfMemory) return cannotLoad(job.tileBPath);
    return s;
}
