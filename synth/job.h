#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "synth/generated_masks.h"

// Where a TOML job names an image: the file, line and key ("grass.quilt.toml:12: terrain 2
// masks.west") and the path as it is written there.
struct ImageOrigin {
    std::string at;
    std::string written;
};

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
    // Where each image was named, in the order tile A, tile B, masks 0 to 2; empty for a classic
    // job, whose failed loads keep their plain message.
    std::array<ImageOrigin, 5> imageOrigins{};
    // Masks made from a style instead of read (the mask paths then stay empty), of tile A's
    // size; a diamond leaves its last row empty when the row shift is on.
    std::optional<GeneratedMasks> generatedMasks{};
};
