#include "synth/sources.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "image/unreadable_image.h"
#include "synth/colour_keys.h"
#include "synth/placed_masks.h"
#include "platform/pixel_memory.h"
#include "platform/work_threads.h"

namespace {

std::vector<std::string> twoTerrainPaths(const JobSpec& job);

// Image k of the job (tile A, tile B, masks 0 to 2) gave no picture. A classic job's message
// says only which file, its cause what is wrong with it; a TOML job's one line names the line
// and key it came from and what is wrong with the file.
Failure cannotLoad(const JobSpec& job, std::size_t k)
{
    const ImageOrigin& origin = job.imageOrigins[k];
    const std::string path = twoTerrainPaths(job)[k];
    if (origin.at.empty()) return {"can't load '" + path + "'!", unreadableImageCause(path)};
    return {origin.at + ": " + unreadableImageReason(path, origin.written)};
}

// Image k (tile B or a mask) is smaller than tile A. A classic job names it by its place in
// the job, a TOML job by its line and key.
std::string smallerThanTileA(const JobSpec& job, std::size_t k, const Sprite& image, int W, int H)
{
    static constexpr const char* kNames[] = {"tile A", "tile B", "mask 0", "mask 1", "mask 2"};
    const ImageOrigin& origin = job.imageOrigins[k];
    const std::string named = origin.at.empty() ? std::string(kNames[k]) + " '" + twoTerrainPaths(job)[k] + "'"
                                                : origin.at + ": '" + origin.written + "'";
    return named + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", smaller than tile A's " +
           std::to_string(W) + " x " + std::to_string(H);
}

// No memory for the grid of image k.
Failure noMemoryFor(const JobSpec& job, std::size_t k)
{
    const ImageOrigin& origin = job.imageOrigins[k];
    if (origin.at.empty()) return {"can't load '" + twoTerrainPaths(job)[k] + "'!", "not enough memory"};
    return {origin.at + ": not enough memory for '" + origin.written + "'"};
}

// Which pixels of row y of the grid's top-left part of the image hold something, into `to`
// (width bytes).
void rowThere(const Sprite& sprite, const ImageFileFacts& facts, int y, int width, std::uint8_t* to)
{
    const int inside = y < sprite.height ? std::min(width, sprite.width) : 0;
    const std::size_t at = static_cast<std::size_t>(y) * sprite.width;
    // One loop for each kind of image, so that the one for pixels is vectorised.
    if (facts.opaque.empty()) {
        const std::uint32_t* row = sprite.pixels.data() + at;
        for (int x = 0; x < inside; ++x) to[x] = row[x] != 0;
    } else {
        for (int x = 0; x < inside; ++x) to[x] = static_cast<bool>(facts.opaque[at + x]);
    }
    std::fill(to + inside, to + width, std::uint8_t{0});
}

}  // namespace

namespace {

// The images of the job's bottom two terrains, in the order they are loaded.
std::vector<std::string> twoTerrainPaths(const JobSpec& job)
{
    std::vector<std::string> paths = {job.tileAPath, job.tileBPath};
    if (job.generatedMasks) return paths;
    paths.push_back(job.maskPath[0]);
    paths.push_back(job.maskPath[1]);
    if (job.isometric != 0) paths.push_back(job.maskPath[2]);
    return paths;
}

}  // namespace

std::vector<std::string> sourcePaths(const JobSpec& job)
{
    std::vector<std::string> paths = twoTerrainPaths(job);
    for (const UpperTerrain& upper : job.upperTerrains) {
        paths.push_back(upper.tilePath);
        if (!upper.ownMasks || upper.generatedMasks) continue;
        paths.push_back(upper.maskPath[0]);
        paths.push_back(upper.maskPath[1]);
        if (job.isometric != 0) paths.push_back(upper.maskPath[2]);
    }
    return paths;
}

namespace {

// Tile A, tile B and the three mask layers: a grid each, of the tile size.
constexpr std::size_t kPlanes = 2 + MaskStack::kLayers;

// The pixels of the planes one thread fills: a pass over memory, a fraction of a nanosecond a
// pixel. A helper that has to be woken or started for it took longer than a million pixels'
// fill on a virtual machine, and the step waits for the last one back.
constexpr std::int64_t kFillPixelsPerThread = std::int64_t{1} << 20;

// The job's generated mask `layer` as a picture of red, green, their mixes and black, as if
// drawn, filling tile A's shape: its footprint (where it has something, as rowThere reads it),
// or for a diamond tile A that covers its whole rectangle the diamond the row shift says;
// nothing without memory for it.
std::optional<Sprite> generatedSprite(const JobSpec& job, int layer, const Sprite& tileA, const ImageFileFacts& facts)
{
    const int W = tileA.width, H = tileA.height;
    std::optional<Sprite> sprite = CreateSprite(W, H);
    if (!sprite) return std::nullopt;
    try {
        ThereMap there(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
        for (int y = 0; y < H; ++y) rowThere(tileA, facts, y, W, there.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W));
        const bool isometric = job.isometric != 0;
        const Footprint shape = maskFootprint(footprintOf(there, W, H), isometric, job.rowShift != 0 ? DiamondRows::lastEmpty : DiamondRows::whole);
        const std::vector<Colour> mask = generatedMaskColours(*job.generatedMasks, layer, shape, isometric);
        std::transform(mask.begin(), mask.end(), sprite->pixels.begin(), pixelFromColour);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return sprite;
}

Result<Sources> loadSourcesOf(const JobSpec& job, int threads, SourceImages kept, std::optional<SourcePart> refused,
                              const SharedImages* decoded = nullptr)
{
    const PixelMemoryThreads madeOn(threads);  // the grids are made and filled on that many
    const std::vector<std::string> paths = twoTerrainPaths(job);
    // The images: the files, then any generated masks after them, in the masks' places.
    const std::size_t files = job.generatedMasks ? (job.isometric != 0 ? 5 : 4) : paths.size();

    // Decode: the files side by side.
    std::vector<std::optional<Sprite>> images(files);
    std::vector<ImageFileFacts> facts(files);
    runInParallel(paths.size(), threads, [&](std::size_t k) {
        const auto found = decoded ? decoded->find(paths[k]) : SharedImages::const_iterator{};
        if (!decoded || found == decoded->end()) {
            images[k] = LoadSpriteImage(paths[k], &facts[k]);
            return;
        }
        // A copy for want of memory is as an image that cannot be loaded.
        try {
            images[k] = found->second.sprite;
            facts[k] = found->second.facts;
        } catch (const std::bad_alloc&) {
            images[k].reset();
        }
    });

    // Size: tile A decides the grids'; then their memory. An image of the grids' size exactly
    // can become its grid in place. The checks go in the order of a load one step after the
    // other (tile A and its grid, tile B and its grid, the coverage maps, the mask stack, the
    // masks), so that the first failure there is the one reported.
    if (!images[0]) return cannotLoad(job, 0);
    Sources s;
    s.W = images[0]->width;
    s.H = images[0]->height;
    // A TOML job says at once why its tiles cannot be square; a classic job fails at the tiles'
    // build with its own message.
    const ImageOrigin& tileA = job.imageOrigins[0];
    if (!tileA.at.empty() && job.isometric == 0 && s.W != s.H)
        return Failure{tileA.at + ": '" + tileA.written + "' is " + std::to_string(s.W) + " x " + std::to_string(s.H) +
                       ": a square job needs square tiles (shape = \"isometric\" takes any size)"};
    const auto gridOf = [&s](std::size_t plane) -> ColourGrid& {
        return plane == 0 ? s.gridA : plane == 1 ? s.gridB : s.maskStack.layers[plane - 2];
    };
    std::array<bool, kPlanes> inPlace{};
    const auto makeGrid = [&](std::size_t plane) {
        inPlace[plane] = plane < files && images[plane] && kept == SourceImages::intoGrids &&
                         images[plane]->width == s.W && images[plane]->height == s.H;
        if (!inPlace[plane]) gridOf(plane).allocate(s.W, s.H);
    };
    const auto makeCoverage = [&] {
        s.thereA.resize(static_cast<std::size_t>(s.W) * s.H);
        s.thereB.resize(static_cast<std::size_t>(s.W) * s.H);
    };
    // A square job's third mask layer is read by no tile: where the images go into grids it is
    // left empty, as nothing else looks at it there.
    const auto unused = [&](std::size_t plane) { return plane == 4 && job.isometric == 0 && kept == SourceImages::intoGrids; };
    const auto makeMasks = [&] {
        for (std::size_t plane = 2; plane < kPlanes; ++plane)
            if (!unused(plane)) makeGrid(plane);
    };
    const auto took = [&](SourcePart part, auto make) {
        try {
            if (refused == part) throw std::bad_alloc();
            make();
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!took(SourcePart::gridA, [&] { makeGrid(0); })) return noMemoryFor(job, 0);
    if (!images[1]) return cannotLoad(job, 1);
    if (!took(SourcePart::gridB, [&] { makeGrid(1); })) return noMemoryFor(job, 1);
    if (!took(SourcePart::coverage, makeCoverage)) return Failure{kCoverageMemoryMessage};
    if (!took(SourcePart::masks, makeMasks)) return Failure{kMaskMemoryMessage};
    for (std::size_t k = paths.size(); k < files; ++k)
        if (!(images[k] = generatedSprite(job, static_cast<int>(k) - 2, *images[0], facts[0]))) return Failure{kMaskMemoryMessage};
    for (std::size_t k = 2; k < files; ++k)
        if (!images[k]) return cannotLoad(job, k);
    for (std::size_t k = 1; k < files; ++k)
        if (images[k]->width < s.W || images[k]->height < s.H) s.warnings.push_back(smallerThanTileA(job, k, *images[k], s.W, s.H));

    // Fill: bands of rows of every plane side by side; a mask layer without a file is cleared.
    // Tiles A and B also say where they have something, read before their pixels become colours.
    // Ten or more tasks for the five planes, so that few threads share them evenly too.
    const std::int64_t pixels = static_cast<std::int64_t>(kPlanes) * s.W * s.H;
    const int fillThreads = static_cast<int>(std::clamp<std::int64_t>(pixels / kFillPixelsPerThread, 1, std::max(threads, 1)));
    const int bands = std::max(2, fillThreads / 2);
    runInParallel(kPlanes * static_cast<std::size_t>(bands), fillThreads, [&](std::size_t task) {
        const std::size_t plane = task / static_cast<std::size_t>(bands);
        if (unused(plane)) return;
        const int band = static_cast<int>(task % static_cast<std::size_t>(bands));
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

    s.tileAFormat = facts[0].format;
    for (std::size_t plane = 0; plane < files; ++plane) {
        Sprite& image = *images[plane];
        if (inPlace[plane]) gridOf(plane) = ColourGrid{s.W, s.H, std::move(image.pixels)};
        if (kept == SourceImages::intoGrids) continue;
        (plane == 0 ? s.tileA : plane == 1 ? s.tileB : s.maskSprite[plane - 2]) = std::move(image);
    }
    if (job.textures == Textures::inPlace) {
        Result<std::vector<ColourGrid>> placed = placedMasks(job, s.maskStack, footprintOf(s.thereA, s.W, s.H), threads);
        if (!placed) return Failure{placed.error};
        s.placedMasks = std::move(*placed);
    }
    return s;
}

}  // namespace

Result<Sources> loadSources(const JobSpec& job, int threads, SourceImages images)
{
    return loadSourcesOf(job, threads, images, std::nullopt);
}

Result<Sources> loadSourcesRefusing(const JobSpec& job, SourcePart refused, int threads, SourceImages images)
{
    return loadSourcesOf(job, threads, images, refused);
}

Result<Sources> loadSources(const JobSpec& job, int threads, SourceImages images, const SharedImages& decoded)
{
    return loadSourcesOf(job, threads, images, std::nullopt, &decoded);
}

void decodeSharedImages(const std::vector<std::string>& paths, SharedImages& into, int threads)
{
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!into.contains(path) && std::find(missing.begin(), missing.end(), path) == missing.end()) missing.push_back(path);
    std::vector<SharedImage> made(missing.size());
    runInParallel(missing.size(), threads, [&](std::size_t k) { made[k].sprite = LoadSpriteImage(missing[k], &made[k].facts); });
    for (std::size_t k = 0; k < missing.size(); ++k) into.emplace(missing[k], std::move(made[k]));
}
