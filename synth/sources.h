#pragma once
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "image/sprites.h"
#include "synth/colour_grid.h"
#include "synth/job.h"

// The memory loadSources takes besides the images, in the order it takes it.
enum class SourcePart { gridA, gridB, coverage, masks };

// Asked before the memory of each part is taken: false is memory that cannot be had, and the
// load fails as it then does. Empty: every part is taken.
using SourceMemoryCheck = std::function<bool(SourcePart part)>;

// The inputs of the synthesis, as loaded from one job.
struct Sources {
    Sprite tileA;
    Sprite tileB;
    std::array<Sprite, 3> maskSprite{};  // entry 2 only in isometric jobs
    ImageFormat tileAFormat = ImageFormat::bmp;  // what the export writes by default
    int W = 0;  // tile A decides the geometry of everything
    int H = 0;
    ColourGrid gridA;
    ColourGrid gridB;
    // Per pixel of the grids: is anything there? 0 where a PNG's alpha is below 128, where a
    // BMP is black ("nothing here" in a file without alpha) and outside a smaller image, else 1.
    ThereMap thereA;
    ThereMap thereB;
    // A TOML job's drawn masks as it reads their colours (synth/blend.h, maskColourRead): near a
    // key as the key, and with blend between red and green as the blend colour of that share.
    // The mask sprites keep the colours as drawn. A classic job's masks are read as they are.
    MaskStack maskStack;
    // A job whose textures stay in place: the twelve tiles' masks, mirrored or turned into
    // their places, each once (synth/placed_masks.h); empty otherwise.
    std::vector<ColourGrid> placedMasks;
    // What the images are warned of, each image's in the order loaded, named as below (a TOML
    // job's by its line and key). An image smaller than tile A is taken as it is, nothing there
    // outside it (a TOML job allows that only for masks): "mask 1 'mask-southwest.png' is 30 x
    // 30, smaller than tile A's 64 x 64". A tile with pixels of alpha from 1 to 254, which are
    // read as `thereA` says: "tile A 'grass.png' has 37 half-transparent pixels: from
    // alpha 128 up a pixel is taken whole, below it as nothing". A TOML job's drawn mask, without blend, with pixels between red and green
    // (isBetweenRedAndGreen), which stay empty: "... has 12 pixels between red and green, where
    // the tiles stay empty: set blend = true to mix them".
    std::vector<std::string> warnings;
};

// What becomes of the images once the grids are made from them: kept as sprites (the preview
// shows them), or, where nothing else needs them, each of the grids' size turned into its grid
// in place, which saves a copy of every image; the sprites then stay empty.
enum class SourceImages { kept, intoGrids };

// Images decoded once for the loads of several jobs that share them (the levels of a
// many-terrain job): each path's picture, nothing when it could not be loaded, and its facts.
struct SharedImage {
    std::optional<Sprite> sprite;
    ImageFileFacts facts;
    std::string cause{};  // without a sprite: why (image_failure.h)
};
using SharedImages = std::map<std::string, SharedImage>;

// Loads tile A, tile B, mask 0, mask 1 and (isometric jobs only) mask 2 of the job, in that
// order; a job with generated masks has them made instead, of tile A's size, as pictures of red,
// green and black that take the drawn masks' place everywhere. The first that fails gives
// "can't load '<path>'!" with what is wrong with the file as its cause, as its loading found it
// (image_failure.h), as does memory for tile A's or tile B's grid that cannot be had (cause "not
// enough memory"). A TOML job's images fail with its one-line messages instead, and so does its
// tile B when it is not of tile A's size: "grass.quilt.toml:14: terrain 3 tile: 'rock.png' is
// 30 x 30, tile A 'grass.png' is 64 x 64: every terrain's tile needs tile A's size" (tile A the
// job's own, JobSpec::bottomTileOrigin in a level). Memory for the coverage maps (thereA,
// thereB) and for the mask stack, taken after tile B's grid and before the masks are checked,
// fails with its own message. The files are read on up to `threads` threads; each image that
// `decoded` holds is taken from there, a copy, instead of its file. `mayTake` is asked before
// each part's memory is taken (SourcePart), and a part it refuses fails as that memory would.
Result<Sources> loadSources(const JobSpec& job, int threads = 1, SourceImages images = SourceImages::kept,
                            const SharedImages& decoded = {}, const SourceMemoryCheck& mayTake = {});

inline constexpr const char* kCoverageMemoryMessage = "not enough memory for the coverage maps of tiles A and B.";
inline constexpr const char* kMaskMemoryMessage = "not enough memory for the masks.";

// Decodes each of the paths not in `into` yet, on up to `threads` threads.
void decodeSharedImages(const std::vector<std::string>& paths, SharedImages& into, int threads = 1);

// The paths loadSources reads for the job, in its order: no masks when they are generated; then
// each upper terrain's tile and the masks it names; then the other files of the job's variant
// lists, each once (what a live reload watches). loadSources
// itself reads the bottom two terrains' only: a many-terrain job is loaded a level at a time.
std::vector<std::string> sourcePaths(const JobSpec& job);
