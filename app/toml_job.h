#pragma once
#include <cstdint>
#include <string>

#include "platform/result.h"
#include "synth/job.h"

// Reads a job file in the TOML format (keys shape, row_shift, output and two [[terrain]] tables).
// Paths are taken against the job file's own folder unless absolute; the output folder defaults
// to the job file's name without ".quilt.toml", beside it, and its missing parents are made. A
// failure is one line that starts with the job file's name (without its folder) and the line:
// "grass.quilt.toml:4: unknown key rowshift (did you mean row_shift?)"; a TOML syntax error
// gives line and column.
Result<JobSpec> readTomlJob(const std::string& path);

// A job file is a few hundred bytes: a file past this is refused before it is parsed.
inline constexpr std::int64_t kTomlJobLimit = std::int64_t{1} << 20;
