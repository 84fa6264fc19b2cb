#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "synth/generated_masks.h"

// Where a TOML job names an image: the file, line and key ("grass.quilt.toml:12: terrain 2
// masks.west") and the path as it is written there.
struct ImageOrigin {
    std::string at;
    std::string written;
};

// A terrain above the second of a many-terrain job (TOML jobs only): its tile, laid over the
// terrain below it through its own masks, or the masks of the terrain below it when it names none.
struct UpperTerrain {
    std::string tilePath;
    std::string name{};  // empty: named after its tile's file
    std::array<std::string, 3> maskPath{};  // empty when generated or taken from the terrain below
    std::optional<GeneratedMasks> generatedMasks{};
    bool ownMasks = false;  // false: the masks of the terrain below are used
    // Where the tile and masks 0 to 2 were named.
    std::array<ImageOrigin, 4> imageOrigins{};
};

// A list of image files of a TOML job, one item of which each variant takes (JobVariants).
struct VariantFiles {
    std::vector<std::string> paths;
    std::vector<ImageOrigin> origins;  // where each was named
};

// How the cells of a TOML job vary: each cell key has `count` variants, and variant v takes item
// v mod n of each list it uses (a terrain's tile files, a mask key's files, generated borders:
// GeneratedMasks::variants). Item 0 of each list is the job's own field, so variant 0 is the job
// as it would be without lists.
struct JobVariants {
    int count = 1;
    std::uint32_t seed = 0;  // variant_seed: which variant each cell of a map takes
    // Terrain t's tile files at t (0 the bottom terrain); an empty list or none: its one tile.
    std::vector<VariantFiles> tiles{};
    // Terrain t's weight of each tile file at t, each 0 or more; an empty list or none: 1 each.
    std::vector<std::vector<double>> weights{};
    // Terrain t's drawn masks by key (west, south_west, north_west) at t, for terrains 1 and up
    // that draw their own; an empty list or none: the one file.
    std::vector<std::array<VariantFiles, 3>> masks{};
};

// How a TOML job animates: a terrain's tile files, or its drawn masks, may be strips of frames
// side by side, each frame of tile A's frame size; generated borders may move
// (GeneratedMasks::animate). A job makes frame `frame` of the set: each strip shows its frame
// `frame` mod its count.
struct JobFrames {
    int count = 1;                   // the set's frames: the least common multiple of every count
    std::vector<int> durationsMs{};  // each frame's, `count` of them; empty for a still set
    std::vector<int> tileStrips{};   // terrain t's frames in each of its tile files at t; none: 1
    std::vector<int> maskStrips{};   // terrain t's frames in each of its drawn masks at t; none: 1
    int frame = 0;
};

// The most frames a set, a strip or an animated border may have.
inline constexpr int kMostFrames = 64;

// How a job's tiles take their textures (JobSpec::textures).
enum class Textures { turned, inPlace };

// The most terrains a job may have.
inline constexpr int kMostTerrains = 8;

// What one job does, as its job file says it.
struct JobSpec {
    std::string tileAPath;
    std::string tileBPath;
    std::array<std::string, 3> maskPath;
    std::string outputName;
    std::int32_t isometric = 0;  // non-zero: diamond tiles
    std::int32_t rowShift = 0;   // non-zero: the compositor's one-row wrap is on
    // The TOML job's terrain names; empty: the exports name a terrain after its tile's file.
    std::string terrainAName{};
    std::string terrainBName{};
    bool createOutputParents = false;  // a missing parent folder of the output is made (TOML jobs)
    // Soft borders (TOML jobs): a mask colour with blue 0 and red + green = 255 mixes tiles A and B.
    bool blend = false;
    // Where each tile's pixels come from. In place (TOML jobs): the masks are mirrored and
    // turned into each tile's place, about tile A's footprint, and every pixel of a tile comes
    // from tile A or B at that same pixel, so each terrain continues as its base tile tiles.
    // Turned (classic jobs, `textures = "turned"`): the composed picture is mirrored and turned,
    // the textures with it.
    Textures textures = Textures::turned;
    // Where each image was named, in the order tile A, tile B, masks 0 to 2; empty for a classic
    // job, whose failed loads keep their plain message.
    std::array<ImageOrigin, 5> imageOrigins{};
    // A level of a many-terrain job (levelJob) above the first: where the job's own tile A was
    // named, which every terrain's tile must match; nothing otherwise, when tile A is that one.
    std::optional<ImageOrigin> bottomTileOrigin{};
    // Masks made from a style instead of read (the mask paths then stay empty), filling tile A's
    // shape (maskFootprint: a tile A of whole rows only gets our own diamond, which leaves its
    // last row empty when the row shift is on).
    std::optional<GeneratedMasks> generatedMasks{};
    // Terrains 3 to N of a many-terrain job, bottom first; empty in a two-terrain job. Tile A is
    // terrain 1 (number 0), tile B terrain 2 (number 1) with its masks above.
    std::vector<UpperTerrain> upperTerrains{};
    // Several variants of every cell (TOML jobs); one by default.
    JobVariants variants{};
    // Frames of every cell that shows a strip or a moving border (TOML jobs); still by default.
    JobFrames frames{};
};

// A TOML job says where it named each image (its own tile A even in a level above the first);
// a classic job's origins are empty.
inline bool isTomlJob(const JobSpec& job)
{
    return !(job.bottomTileOrigin ? *job.bottomTileOrigin : job.imageOrigins[0]).at.empty();
}

// How many terrains the job has: 2 and up.
inline int terrainCount(const JobSpec& job)
{
    return 2 + static_cast<int>(job.upperTerrains.size());
}
