#include "synth/sources.h"

#include <new>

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

Result<Sources> loadSources(const JobSpec& job)
{
    Sources s;
    ImageFileFacts factsA, factsB;
    std::optional<Sprite> tileA = LoadSpriteImage(job.tileAPath, &factsA);
    if (!tileA) return cannotLoad(job.tileAPath);
    s.tileAFormat = factsA.format;
    s.tileA = std::move(*tileA);
    s.W = s.tileA.width;
    s.H = s.tileA.height;
    try {
        s.gridA.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        return cannotLoad(job.tileAPath);
    }
    copyInto(s.gridA, s.tileA);
    std::optional<Sprite> tileB = LoadSpriteImage(job.tileBPath, &factsB);
    if (!tileB) return cannotLoad(job.tileBPath);
    s.tileB = std::move(*tileB);
    try {
        s.gridB.allocate(s.W, s.H);
        s.maskStack.allocate(s.W, s.H);
        s.thereA = pixelsThere(s.gridA, s.tileA, factsA);
        s.thereB = pixelsThere(s.gridB, s.tileB, factsB);
    } catch (const std::bad_alloc&) {
        return cannotLoad(job.tileBPath);
    }
    copyInto(s.gridB, s.tileB);
    const int masks = job.isometric != 0 ? 3 : 2;
    for (int layer = 0; layer < masks; ++layer) {
        const std::string& path = job.maskPath[static_cast<std::size_t>(layer)];
        std::optional<Sprite> mask = LoadSpriteImage(path);
        if (!mask) return cannotLoad(path);
        copyInto(s.maskStack, layer, *mask);
        s.maskSprite[static_cast<std::size_t>(layer)] = std::move(*mask);
    }
    return s;
}
