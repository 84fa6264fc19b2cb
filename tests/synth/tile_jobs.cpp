/*
 * Builds jobs out of pictures held in memory and hands them to the real loaders, so tests need no
 * image files. Each job is kept in two parts that must agree: the JobSpec names paths, and the
 * SharedImages holds a sprite under each of those paths. Helpers that add a terrain or mask lists
 * therefore change both parts together. Flat tile colours carry their terrain and file number in
 * the channels, which lets a composed cell be traced back to its sources. The last helpers only
 * draw pictures, for strips and masks, and touch no job.
 */
#include "tests/synth/tile_jobs.h"

#include <stdexcept>

#include "synth/colour_keys.h"
#include "synth/starter_masks.h"

namespace fixtures {

JobSpec tileJobSpec(const TileJob& tiles)
{
    JobSpec job;
    job.tileAPath = "a.bmp";
    job.tileBPath = "b.bmp";
    // All three paths are named even when masks[2] is empty; tileJobImages then has no entry for
    // mask2.bmp.
    job.maskPath = {"mask0.bmp", "mask1.bmp", "mask2.bmp"};
    job.outputName = tiles.outputName;
    job.isometric = tiles.isometric;
    job.rowShift = tiles.rowShift;
    job.blend = tiles.blend;
    return job;
}

SharedImages imagesOf(const std::map<std::string, Picture>& pictures)
{
    SharedImages images;
    for (const auto& [path, picture] : pictures) images[path].sprite = spriteFrom(picture);  // the facts of a BMP file
    return images;
}

SharedImages tileJobImages(const TileJob& tiles)
{
    std::map<std::string, Picture> pictures = {{"a.bmp", tiles.tileA}, {"b.bmp", tiles.tileB}};
    for (int n = 0; n < 3; ++n)
        if (!tiles.masks[n].pixels.empty()) pictures["mask" + std::to_string(n) + ".bmp"] = tiles.masks[n];
    return imagesOf(pictures);
}

Result<Sources> loadTileSources(const TileJob& tiles, int threads, SourceImages images)
{
    return loadSources(tileJobSpec(tiles), threads, images, tileJobImages(tiles));
}

JobSpec writeTileImages(const TileJob& tiles)
{
    const JobSpec job = tileJobSpec(tiles);
    writeBmp(job.tileAPath, tiles.tileA);
    writeBmp(job.tileBPath, tiles.tileB);
    for (std::size_t n = 0; n < 3; ++n)
        if (!tiles.masks[n].pixels.empty()) writeBmp(job.maskPath[n], tiles.masks[n]);
    return job;
}

void addThirdTerrain(JobSpec& job, SharedImages& images, const Picture& mask)
{
    // The tile takes its size from the mask, so the mask has to be as large as the job's other
    // tiles.
    const Picture tile = makePicture(mask.width, mask.height, [](int x, int) { return rgb(20, 40 + x, 230); });
    images.merge(imagesOf({{"c.bmp", tile}, {"c0.bmp", mask}, {"c1.bmp", mask}, {"c2.bmp", mask}}));
    // This replaces any upper terrains already in the job. The job's shape must be set before the
    // call, because it decides whether the third mask path is named; a square job gets the c2.bmp
    // picture but no path to it.
    job.upperTerrains = {{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", job.isometric != 0 ? "c2.bmp" : ""}, .ownMasks = true}};
    job.textures = Textures::inPlace;
}

LoadedJob loadTileJob(const TileJob& tiles)
{
    Result<LoadedJob> loaded = loadJob(tileJobSpec(tiles), 1, tileJobImages(tiles));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

Colour flatTileColour(int terrain, int item)
{
    // Terrain 1, item 2 gives red 90, green 52, blue 182. The channels stay within 0 to 255 for
    // terrains 0 to 4 and items 0 to 20. The decoding in terrainOfPixel and in filesShown of the
    // variants test repeats these constants, so they must change together.
    return rgb(40 + 50 * terrain, 30 + 11 * item, 200 - 9 * item);
}

int terrainOfPixel(std::uint32_t pixel)
{
    const int red = static_cast<int>(pixel >> 16 & 0xFF), green = static_cast<int>(pixel >> 8 & 0xFF), blue = static_cast<int>(pixel & 0xFF);
    // The lower bounds are needed besides the remainders: green 19 is 11 below 30, so it would
    // pass the remainder test and give item -1.
    if (red < 40 || (red - 40) % 50 != 0 || green < 30 || (green - 30) % 11 != 0) return -1;
    const int item = (green - 30) / 11;
    // Blue must match the item read from green: 90, 52, 182 is terrain 1, while 90, 52, 200 is
    // rejected.
    return blue == 200 - 9 * item ? (red - 40) / 50 : -1;
}

VariedJob flatVariedJob(const Footprint& shape, bool isometric, const std::vector<int>& files, int variants)
{
    VariedJob varied;
    JobSpec& job = varied.job;
    job.isometric = isometric ? 1 : 0;
    job.textures = Textures::inPlace;
    job.outputName = "varied";
    job.variants.count = variants;
    // Both lists are sized by terrain here, so that setDrawnMaskLists can index the masks
    // directly.
    job.variants.tiles.resize(files.size());
    job.variants.masks.resize(files.size());
    for (std::size_t t = 0; t < files.size(); ++t) {
        VariantFiles& list = job.variants.tiles[t];
        for (int i = 0; i < files[t]; ++i) {
            const std::string path = "t" + std::to_string(t) + "-" + std::to_string(i) + ".bmp";
            const Colour colour = flatTileColour(static_cast<int>(t), i);
            varied.images.merge(imagesOf({{path, makePicture(shape.W, shape.H, [&](int x, int y) { return shape.covers(x, y) ? colour : 0; })}}));
            list.paths.push_back(path);
            list.origins.push_back({"varied.quilt.toml: terrain " + std::to_string(t + 1) + " tile[" + std::to_string(i + 1) + "]", path});
        }
        // The first path and origin are copied before the list may be cleared below. Each entry of
        // `files` must be at least 1, since front() needs an element.
        const std::string first = list.paths.front();
        const ImageOrigin origin = list.origins.front();
        // A single file is given by its plain path alone. With files {2, 3, 1}, terrains 0 and 1
        // keep their lists, and the third becomes upperTerrains[0] with path t2-0.bmp and an empty
        // list.
        if (files[t] == 1) list = {};
        if (t < 2) {
            (t == 0 ? job.tileAPath : job.tileBPath) = first;
            job.imageOrigins[t] = origin;
        } else {
            job.upperTerrains.push_back({.tilePath = first, .imageOrigins = {origin}});
        }
    }
    return varied;
}

void setDrawnMaskLists(VariedJob& varied, int terrain, const std::array<std::vector<Picture>, 3>& lists)
{
    static constexpr const char* kKeys[] = {"west", "south_west", "north_west"};
    JobSpec& job = varied.job;
    UpperTerrain* upper = terrain >= 2 ? &job.upperTerrains[static_cast<std::size_t>(terrain - 2)] : nullptr;
    std::array<std::string, 3>& own = upper ? upper->maskPath : job.maskPath;
    // Mask origins follow the tile origins: two tiles come first in the job, one in an upper
    // terrain. For terrain 2, south_west is key 1, so its origin goes to imageOrigins[2] of
    // upperTerrains[0].
    ImageOrigin* origins = upper ? &upper->imageOrigins[1] : &job.imageOrigins[2];
    if (upper) upper->ownMasks = true;
    for (std::size_t key = 0; key < 3; ++key) {
        VariantFiles& list = job.variants.masks[static_cast<std::size_t>(terrain)][key];
        list = {};
        own[key] = "";
        for (std::size_t i = 0; i < lists[key].size(); ++i) {
            const std::string path = "m" + std::to_string(terrain) + "-" + kKeys[key] + "-" + std::to_string(i) + ".bmp";
            varied.images.merge(imagesOf({{path, lists[key][i]}}));
            list.paths.push_back(path);
            list.origins.push_back({"varied.quilt.toml: terrain " + std::to_string(terrain + 1) + " masks." + kKeys[key] + "[" +
                                        std::to_string(i + 1) + "]",
                                    path});
        }
        if (!list.paths.empty()) {
            own[key] = list.paths.front();
            origins[key] = list.origins.front();
        }
        // This has to come after the first path and origin are copied out, as it empties the list
        // they come from.
        if (lists[key].size() == 1) list = {};
    }
}

Picture stripOf(const std::vector<Picture>& frames)
{
    const int width = frames.front().width, height = frames.front().height;
    // With frames 4 wide, x = 9 reads column 1 of frame 2. Every frame must have the size of the
    // first, and there must be at least one.
    return makePicture(width * static_cast<int>(frames.size()), height,
                       [&](int x, int y) { return frames[static_cast<std::size_t>(x / width)].at(x % width, y); });
}

Picture frameOfStrip(const Picture& strip, int frames, int frame)
{
    // The division rounds down, so a strip 14 wide cut into 4 frames gives frames 3 wide and
    // ignores the last 2 columns.
    const int width = strip.width / frames;
    return makePicture(width, strip.height, [&](int x, int y) { return strip.at(frame * width + x, y); });
}

Picture starterMaskPicture(const Footprint& shape, bool isometric, int layer, int pattern)
{
    const int W = shape.W, H = shape.H;
    const std::vector<MaskPixel> mask = starterMask(layer, shape, isometric);
    // True when the pixel and its eight neighbours are all covered and none lies on the picture's
    // outermost rows or columns. In a full 9 x 9 square that leaves x and y from 2 to 6.
    const auto inner = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!shape.covers(x + dx, y + dy) || x + dx <= 0 || y + dy <= 0 || x + dx >= W - 1 || y + dy >= H - 1) return false;
        return true;
    };
    return makePicture(W, H, [&](int x, int y) {
        const MaskPixel p = mask[static_cast<std::size_t>(y * W + x)];
        if (p == MaskPixel::outside) return Colour{0};
        // The pattern swaps red and green at chosen inner pixels, leaving the starter mask as it
        // is near the edges. With pattern 1 and layer 0 the test comes down to y % 3 == 0, so a
        // full 9 x 9 square has rows 3 and 6 swapped between x = 2 and 6.
        if (pattern > 0 && inner(x, y) && (x * 3 + y * pattern + layer) % (pattern + 2) == 0)
            return p == MaskPixel::tileA ? greenKey : redKey;
        return p == MaskPixel::tileA ? redKey : greenKey;
    });
}

}  // namespace fixtures
