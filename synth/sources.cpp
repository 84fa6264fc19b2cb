#include "synth/sources.h"

#include <atomic>
#include <new>
#include <optional>

#include "platform/work_threads.h"

namespace {

Failure cannotLoad(const std::string& path)
{
    return {"can't load '" + path + "'!"};
}

// Reads the top-left grid-sized part of the sprite; a smaller image reads as invalid colour.
void copyInto(ColourGrid& grid, const Sprite& sprite)
{
    for (int y = 0; y < grid.height; ++y) ReadPixelRow(sprite, y, grid.width, &grid.at(0, y));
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

void copyInto(MaskStack& masks, int layer, const Sprite& sprite)
{
    for (int y = 0; y < masks.height; ++y) ReadPixelRow(sprite, y, masks.width, &masks.at(layer, 0, y));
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
    // Three independent fills: tile A's grid and where it has pixels, the same for tile B, the
    // mask stack.
    std::atomic<bool> outOfMemory{false};
    runInParallel(3, threads, [&](std::size_t fill) {
        try {
            if (fill == 0) {
                copyInto(s.gridA, s.tileA);
                s.thereA = pixelsThere(s.gridA, s.tileA, facts[0]);
            } else if (fill == 1) {
                s.thereB = pixelsThere(s.gridB, s.tileB, facts[1]);
                copyInto(s.gridB, s.tileB);
            } else {
                for (std::size_t layer = 0; layer + 2 < paths.size(); ++layer) {
                    copyInto(s.maskStack, static_cast<int>(layer), *images[layer + 2]);
                    s.maskSprite[layer] = std::move(*images[layer + 2]);
                }
            }
        } catch (const std::bad_alloc&) {
            if (fill < 2) outOfMemory = true;  // only the two pixel maps allocate
        }
    });
    if (outOfMemory) return cannotLoad(job.tileBPath);
    return s;
}
