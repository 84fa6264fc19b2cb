#include "tests/synth/tile_jobs.h"

#include <stdexcept>

namespace fixtures {

JobSpec tileJobSpec(const TileJob& tiles)
{
    JobSpec job;
    job.tileAPath = "a.bmp";
    job.tileBPath = "b.bmp";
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
    const Picture tile = makePicture(mask.width, mask.height, [](int x, int) { return rgb(20, 40 + x, 230); });
    images.merge(imagesOf({{"c.bmp", tile}, {"c0.bmp", mask}, {"c1.bmp", mask}, {"c2.bmp", mask}}));
    job.upperTerrains = {{.tilePath = "c.bmp", .maskPath = {"c0.bmp", "c1.bmp", job.isometric != 0 ? "c2.bmp" : ""}, .ownMasks = true}};
    job.textures = Textures::inPlace;
}

LoadedJob loadTileJob(const TileJob& tiles)
{
    Result<LoadedJob> loaded = loadJob(tileJobSpec(tiles), 1, tileJobImages(tiles));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

}  // namespace fixtures
