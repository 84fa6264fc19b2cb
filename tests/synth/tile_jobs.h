#pragma once
// Jobs of pictures drawn in code, loaded as the program loads them but from memory: the synth
// layer and those above build their sources without image files on disk.
#include <map>
#include <string>

#include "synth/loaded_job.h"
#include "synth/sources.h"
#include "tests/support/pictures.h"

namespace fixtures {

// The images of one job, named a.bmp, b.bmp, mask0.bmp.. as a classic job file names them.
struct TileJob {
    Picture tileA, tileB;
    Picture masks[3];  // mask 2 is there only when it has pixels
    std::int32_t isometric = 0;
    std::int32_t rowShift = 0;
    std::string outputName = "grass";
    bool blend = false;  // a classic job cannot say it: set on the job read back
};

// The job as its classic job file says it (and with its blend).
JobSpec tileJobSpec(const TileJob& tiles);

// Pictures by path as loadSources takes them from memory, each as a 24-bit BMP file of it loads.
// A path not among them is read from its file, so one left out is a missing image.
SharedImages imagesOf(const std::map<std::string, Picture>& pictures);

// The images of the job by the paths tileJobSpec names (mask 2 only when it has pixels).
SharedImages tileJobImages(const TileJob& tiles);

// The job's sources made from the pictures.
Result<Sources> loadTileSources(const TileJob& tiles, int threads = 1, SourceImages images = SourceImages::kept);

// The pictures written as the BMP files tileJobSpec names into the current directory, for tests
// that read them as files; the job as tileJobSpec gives it.
JobSpec writeTileImages(const TileJob& tiles);

// A third terrain over the job's two, textures in place: a tile of its own ("c.bmp", a blue
// gradient) and `mask` as each of its masks, in memory among `images`.
void addThirdTerrain(JobSpec& job, SharedImages& images, const Picture& mask);

// The job loaded from the pictures, its tiles built (throws if that fails).
LoadedJob loadTileJob(const TileJob& tiles);

}  // namespace fixtures
