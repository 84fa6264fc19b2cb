#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/job_writer.h"
#include "image/sprites.h"

// The batch command: one job or many, no window. Its command line, read into a request.
struct BatchRequest {
    enum class Kind { run, newJob, toToml, writeMasks, help, version, usageError };
    Kind kind = Kind::usageError;
    std::vector<std::string> jobPaths;  // in the order given; for toToml the one classic job
    std::string previewPath;  // empty: no preview picture; only with one job
    ImageFormat previewFormat = ImageFormat::bmp;  // as the preview's file name ends
    bool tiled = false;       // also the tileset and sample map for the Tiled map editor
    bool godot = false;       // also the TileSet and sample scene for Godot 4
    bool cells = false;       // also every atlas cell as its own file (cell-0121.png)
    std::optional<ImageFormat> format;  // nothing: the format of tile A's file
    bool relativeToJob = false;  // a classic job's relative paths are taken against its own folder
    bool check = false;       // build each job, write nothing, say whether its tiles join
    NewJob newJob;            // for newJob: the job file, its shape and its two tiles
    std::string masksFolder;  // for writeMasks: the new folder; jobPaths holds the one job
    std::string problem;      // for usageError: what was wrong
};

BatchRequest parseBatchArguments(const std::vector<std::string>& arguments);
