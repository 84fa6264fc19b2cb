#include "synth/sources.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "image/image_failure.h"
#include "synth/blend.h"
#include "synth/colour_keys.h"
#include "synth/placed_masks.h"
#include "synth/terrain_frames.h"
#include "platform/pixel_pages.h"
#include "platform/work_threads.h"

namespace {

std::vector<std::string> twoTerrainPaths(const JobSpec& job);

// Image k of the job (tile A, tile B, masks 0 to 2) gave no picture, for the cause its loading
// found. A classic job's message says only which file, its cause what is wrong with it; a TOML
// job's one line names the line and key it came from and what is wrong with the file.
Failure cannotLoad(const JobSpec& job, std::size_t k, const std::string& cause)
{
    const ImageOrigin& origin = job.imageOrigins[k];
    if (origin.at.empty()) return {"can't load '" + twoTerrainPaths(job)[k] + "'!", cause};
    return {origin.at + ": " + imageReason(cause, origin.written)};
}

// Where the job's own tile A was named: in a level above the first, not the level's tile A.
const ImageOrigin& bottomTileOrigin(const JobSpec& job)
{
    return job.bottomTileOrigin ? *job.bottomTileOrigin : job.imageOrigins[0];
}

// Image k of the job as a warning names it: a classic job by its place in the job, a TOML job
// by its line and key.
std::string namedImage(const JobSpec& job, std::size_t k)
{
    static constexpr const char* kNames[] = {"tile A", "tile B", "mask 0", "mask 1", "mask 2"};
    const ImageOrigin& origin = job.imageOrigins[k];
    return origin.at.empty() ? std::string(kNames[k]) + " '" + twoTerrainPaths(job)[k] + "'" : origin.at + ": '" + origin.written + "'";
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// A tile's size as its file has it: a strip of frames with the size of one of them.
std::string stripSizeText(int width, int height, int strip)
{
    if (strip <= 1) return sizeText(width, height);
    return sizeText(width * strip, height) + " (" + std::to_string(strip) + " frames of " + sizeText(width, height) + ")";
}

// For a still tile of width x height that is 2 to kMostFrames tiles of tileW x tileH side by
// side: the likeliest cause, a strip of frames whose terrain does not say so. Else nothing.
std::string stripHint(int width, int height, int tileW, int tileH)
{
    if (height != tileH || tileW <= 0 || width % tileW != 0) return "";
    const int frames = width / tileW;
    if (frames < 2 || frames > kMostFrames) return "";
    const std::string n = std::to_string(frames);
    return "for a strip of " + n + " frames side by side, say frames = " + n + " in its [[terrain]]";
}

// "1 pixel", "37 pixels".
std::string counted(std::int64_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// What the job's images are warned of, each image's in turn, in the order loaded: one smaller
// than tile A (which a TOML job allows only for masks), a tile's pixels of half transparency,
// a mask's pixels between red and green that stay empty without blend.
std::vector<std::string> imageWarnings(const JobSpec& job, const std::vector<std::optional<Sprite>>& images,
                                       const std::vector<ImageFileFacts>& facts, const std::vector<std::int64_t>& between, int W, int H)
{
    std::vector<std::string> warnings;
    for (std::size_t k = 0; k < images.size(); ++k) {
        const Sprite& image = *images[k];
        if (k > 0 && (image.width < W || image.height < H))
            warnings.push_back(namedImage(job, k) + " is " + sizeText(image.width, image.height) + ", smaller than tile A's " + sizeText(W, H));
        if (k < 2 && facts[k].halfTransparent > 0)
            warnings.push_back(namedImage(job, k) + " has " + counted(facts[k].halfTransparent, "half-transparent pixel") +
                               ": from alpha 128 up a pixel is taken whole, below it as nothing");
        if (k >= 2 && between[k] > 0)
            warnings.push_back(namedImage(job, k) + " has " + counted(between[k], "pixel") +
                               " between red and green, where the tiles stay empty: set blend = true to mix them");
    }
    return warnings;
}

// Frame `frame` of an image of `strip` frames side by side, in its place, with its facts; false
// without memory for it.
bool frameOfStrip(Sprite& image, ImageFileFacts& facts, int strip, int frame)
{
    const int width = image.width / strip, x0 = width * frame;
    std::optional<Sprite> cut = CreateSprite(width, image.height);
    if (!cut) return false;
    std::vector<bool> opaque;
    try {
        opaque.resize(facts.opaque.empty() ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(image.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.row(y) + x0, width, cut->row(y));
        const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x0);
        const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width && !opaque.empty(); ++x) opaque[to + static_cast<std::size_t>(x)] = facts.opaque[from + static_cast<std::size_t>(x)];
    }
    image = std::move(*cut);
    if (!facts.opaque.empty()) facts.opaque = std::move(opaque);
    return true;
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
    // The other items of the job's lists (item 0 is above), each once.
    const auto add = [&paths](const VariantFiles& list) {
        for (const std::string& path : list.paths)
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    };
    for (const VariantFiles& tiles : job.variants.tiles) add(tiles);
    for (const auto& keys : job.variants.masks)
        for (const VariantFiles& masks : keys) add(masks);
    return paths;
}

namespace {

// Tile A, tile B and the three mask layers: a grid each, of the tile size.
constexpr std::size_t kPlanes = 2 + MaskStack::kLayers;

// The pixels of the planes one thread fills: a pass over memory, a fraction of a nanosecond a
// pixel. A helper that has to be woken or started for it took longer than a million pixels'
// fill on a virtual machine, and the step waits for the last one back.
constexpr std::int64_t kFillPixelsPerThread = std::int64_t{1} << 20;

// Tile A's shape (tileShape), from where it has something as rowThere reads it: what generated
// masks fill and placed masks are placed in.
Footprint shapeOfTileA(const JobSpec& job, const Sprite& tileA, const ImageFileFacts& facts)
{
    const int W = tileA.width, H = tileA.height;
    ThereMap there(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y) rowThere(tileA, facts, y, W, there.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W));
    return tileShape(there, W, H, job.isometric != 0, job.rowShift != 0);
}

// The job's generated mask `layer` as a picture of red, green, their mixes and black, as if
// drawn, filling tile A's shape; nothing without memory for it.
std::optional<Sprite> generatedSprite(const JobSpec& job, int layer, const Footprint& shape)
{
    std::optional<Sprite> sprite = CreateSprite(shape.W, shape.H);
    if (!sprite) return std::nullopt;
    try {
        const std::vector<Colour> mask = generatedMaskColours(*job.generatedMasks, layer, shape, job.isometric != 0);
        std::transform(mask.begin(), mask.end(), sprite->pixels.begin(), pixelFromColour);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return sprite;
}

}  // namespace

Result<Sources> loadSources(const JobSpec& job, int threads, SourceImages kept, const SharedImages& decoded,
                            const SourceMemoryCheck& mayTake)
{
    const PixelPagesForWork madeOn(pixelPagesFor(threads));  // the grids are made and filled on that many
    const std::vector<std::string> paths = twoTerrainPaths(job);
    // The images: the files, then any generated masks after them, in the masks' places.
    const std::size_t files = job.generatedMasks ? (job.isometric != 0 ? 5 : 4) : paths.size();

    // Decode: the files side by side.
    std::vector<std::optional<Sprite>> images(files);
    std::vector<ImageFileFacts> facts(files);
    std::vector<std::string> causes(files);  // why each image that gave no picture did
    runInParallel(paths.size(), threads, [&](std::size_t k) {
        const auto found = decoded.find(paths[k]);
        if (found == decoded.end()) {
            Result<Sprite> loaded = LoadSpriteImage(paths[k], &facts[k]);
            if (loaded)
                images[k] = std::move(*loaded);
            else
                causes[k] = loaded.error;
            return;
        }
        // A copy for want of memory is as an image that cannot be loaded.
        try {
            images[k] = found->second.sprite;
            facts[k] = found->second.facts;
            causes[k] = found->second.cause;
        } catch (const std::bad_alloc&) {
            images[k].reset();
            causes[k] = kNoMemoryForImage;
        }
    });

    // Strips: each image that holds frames side by side becomes the job's frame of it.
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const int strip = k < 2 ? tileStrip(job, static_cast<int>(k)) : maskStrip(job, 1);
        if (strip == 1 || !images[k]) continue;
        if (images[k]->width % strip != 0) {
            const std::string shown = namedImage(job, k) + " is " + sizeText(images[k]->width, images[k]->height);
            return Failure{shown + ", not " + std::to_string(strip) + " frames of one width side by side"};
        }
        if (!frameOfStrip(*images[k], facts[k], strip, job.frames.frame % strip)) return noMemoryFor(job, k);
    }

    // Size: tile A decides the grids'; then their memory. An image of the grids' size exactly
    // can become its grid in place. The checks go in the order of a load one step after the
    // other (tile A and its grid, tile B and its grid, the coverage maps, the mask stack, the
    // masks), so that the first failure there is the one reported.
    if (!images[0]) return cannotLoad(job, 0, causes[0]);
    Sources s;
    s.W = images[0]->width;
    s.H = images[0]->height;
    // A TOML job says at once why its tiles cannot be square; a classic job fails at the tiles'
    // build with its own message.
    const ImageOrigin& tileA = job.imageOrigins[0];
    if (!tileA.at.empty() && job.isometric == 0 && s.W != s.H) {
        // A strip's frames are what must be square: its terrain's frames key cuts every file of
        // its tile list, a still one too.
        if (tileStrip(job, 0) > 1)
            return Failure{tileA.at + ": '" + tileA.written + "' is " + stripSizeText(s.W, s.H, tileStrip(job, 0)) +
                           ": a square job needs square frames (frames = " + std::to_string(tileStrip(job, 0)) +
                           " cuts every file of the terrain's tile list)"};
        const std::string strip = stripHint(s.W, s.H, s.H, s.H);
        return Failure{tileA.at + ": '" + tileA.written + "' is " + sizeText(s.W, s.H) +
                       ": a square job needs square tiles (shape = \"isometric\" takes any size" +
                       (strip.empty() ? "" : "; " + strip) + ")"};
    }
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
            if (mayTake && !mayTake(part)) throw std::bad_alloc();
            make();
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!took(SourcePart::gridA, [&] { makeGrid(0); })) return noMemoryFor(job, 0);
    if (!images[1]) return cannotLoad(job, 1, causes[1]);
    // A TOML job's tiles all have tile A's size: a part of a terrain cut off or missing at the
    // edge would not tile.
    if (isTomlJob(job) && (images[1]->width != s.W || images[1]->height != s.H)) {
        const std::string strip = tileStrip(job, 1) == 1 ? stripHint(images[1]->width, images[1]->height, s.W, s.H) : "";
        return Failure{job.imageOrigins[1].at + ": '" + job.imageOrigins[1].written + "' is " +
                       stripSizeText(images[1]->width, images[1]->height, tileStrip(job, 1)) +
                       ", tile A '" + bottomTileOrigin(job).written + "' is " + sizeText(s.W, s.H) + ": every terrain's tile needs tile A's size" +
                       (strip.empty() ? "" : " (" + strip + ")")};
    }
    if (!took(SourcePart::gridB, [&] { makeGrid(1); })) return noMemoryFor(job, 1);
    if (!took(SourcePart::coverage, makeCoverage)) return Failure{kCoverageMemoryMessage};
    if (!took(SourcePart::masks, makeMasks)) return Failure{kMaskMemoryMessage};
    std::optional<Footprint> shape;
    if (job.generatedMasks || job.textures == Textures::inPlace) {
        try {
            shape = shapeOfTileA(job, *images[0], facts[0]);
        } catch (const std::bad_alloc&) {
            return Failure{kMaskMemoryMessage};
        }
    }
    for (std::size_t k = paths.size(); k < files; ++k)
        if (!(images[k] = generatedSprite(job, static_cast<int>(k) - 2, *shape))) return Failure{kMaskMemoryMessage};
    for (std::size_t k = 2; k < files; ++k)
        if (!images[k]) return cannotLoad(job, k, causes[k]);

    // Fill: bands of rows of every plane side by side; a mask layer without a file is cleared.
    // Tiles A and B also say where they have something, read before their pixels become colours.
    // A TOML job's drawn masks are read as it reads their colours (maskColourRead), and without
    // blend the pixels between red and green counted, a count for each band. Ten or more tasks
    // for the five planes, so that few threads share them evenly too.
    const std::int64_t pixels = static_cast<std::int64_t>(kPlanes) * s.W * s.H;
    const int fillThreads = static_cast<int>(std::clamp<std::int64_t>(pixels / kFillPixelsPerThread, 1, std::max(threads, 1)));
    const int bands = std::max(2, fillThreads / 2);
    const bool readMasks = isTomlJob(job);
    std::vector<std::int64_t> betweenInBand(kPlanes * static_cast<std::size_t>(bands), 0);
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
                continue;
            }
            Colour* const row = inPlace[plane] ? images[plane]->row(y) : &gridOf(plane).at(0, y);
            if (inPlace[plane])
                std::transform(row, row + s.W, row, colourFromPixel);
            else
                ReadPixelRow(*images[plane], y, s.W, row);
            if (plane < 2 || plane >= paths.size() || !readMasks) continue;
            std::int64_t between = 0;
            for (int x = 0; x < s.W; ++x) {
                const Colour m = row[x];
                if (m == redKey || m == greenKey || m == 0) continue;
                between += !job.blend && isBetweenRedAndGreen(m);
                row[x] = maskColourRead(m, job.blend);
            }
            betweenInBand[task] += between;
        }
    });
    std::vector<std::int64_t> between(files, 0);
    for (std::size_t task = 0; task < betweenInBand.size(); ++task)
        if (task / static_cast<std::size_t>(bands) < files) between[task / static_cast<std::size_t>(bands)] += betweenInBand[task];
    s.warnings = imageWarnings(job, images, facts, between, s.W, s.H);

    s.tileAFormat = facts[0].format;
    for (std::size_t plane = 0; plane < files; ++plane) {
        Sprite& image = *images[plane];
        if (inPlace[plane]) gridOf(plane) = ColourGrid{s.W, s.H, std::move(image.pixels)};
        if (kept == SourceImages::intoGrids) continue;
        (plane == 0 ? s.tileA : plane == 1 ? s.tileB : s.maskSprite[plane - 2]) = std::move(image);
    }
    if (job.textures == Textures::inPlace) {
        Result<std::vector<ColourGrid>> placed = placedMasks(job, s.maskStack, *shape, threads);
        if (!placed) return Failure{placed.error};
        s.placedMasks = std::move(*placed);
    }
    return s;
}

void decodeSharedImages(const std::vector<std::string>& paths, SharedImages& into, int threads)
{
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!into.contains(path) && std::find(missing.begin(), missing.end(), path) == missing.end()) missing.push_back(path);
    std::vector<SharedImage> made(missing.size());
    runInParallel(missing.size(), threads, [&](std::size_t k) {
        Result<Sprite> loaded = LoadSpriteImage(missing[k], &made[k].facts);
        if (loaded)
            made[k].sprite = std::move(*loaded);
        else
            made[k].cause = loaded.error;
    });
    for (std::size_t k = 0; k < missing.size(); ++k) into.emplace(missing[k], std::move(made[k]));
}
