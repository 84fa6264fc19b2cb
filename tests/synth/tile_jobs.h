#pragma once
// Jobs of pictures drawn in code, loaded as the program loads them but from memory: the synth
// layer and those above build their sources without image files on disk.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "synth/footprint.h"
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

// Tile files of one flat colour each, of one family a terrain: the red channel says the terrain,
// the others the file, so that a cell's pixel says which terrain it shows.
Colour flatTileColour(int terrain, int item);
// The terrain of a pixel (0x00RRGGBB, alpha ignored) of such a file; -1 for black or any other.
int terrainOfPixel(std::uint32_t pixel);

// A TOML job of as many terrains as `files` has, terrain t's tile a list of files[t] flat
// colours ("t<t>-<i>.bmp", a plain path for one file) cut to `shape` (black outside), textures
// in place, its cells in `variants` variants. Terrains 2 and up take no masks of their own: the
// test gives terrain 2 its masks (and upper terrains theirs, with ownMasks). Images in memory.
struct VariedJob {
    JobSpec job;
    SharedImages images;
};
VariedJob flatVariedJob(const Footprint& shape, bool isometric, const std::vector<int>& files, int variants);

// Drawn masks of terrain t (1 and up) as lists, one picture per variant item for each key
// (west, south_west, north_west; an empty list leaves the key out), named
// "m<t>-<key>-<i>.bmp" and added to the job's images; item 0 is the job's own mask path.
void setDrawnMaskLists(VariedJob& varied, int terrain, const std::array<std::vector<Picture>, 3>& lists);

// Strips of frames: the frames side by side, left to right, as a terrain's `frames` reads them;
// and frame f of a strip of `frames`, cut out as a still picture of its own.
Picture stripOf(const std::vector<Picture>& frames);
Picture frameOfStrip(const Picture& strip, int frames, int frame);

// A drawn mask of `layer` (west, south_west, north_west) for the shape: the starter mask, red
// and green, black outside; for `pattern` above 0 a pattern of its own away from every edge,
// so that masks of one layer differ inside and cross every edge at the same pixels.
Picture starterMaskPicture(const Footprint& shape, bool isometric, int layer, int pattern);

}  // namespace fixtures
