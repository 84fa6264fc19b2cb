#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The text of a TOML job file that readTomlJob reads back into the job: shape, row_shift (for an
// isometric job, 1 when its row shift is not 0), output, the [[terrain]] tables with their
// tiles, names only where the job has them, and the masks of its shape (an upper terrain's own,
// drawn or generated, and none where it takes the masks below it). Paths are written as
// they are: a relative one must already be relative to the job file's folder. Each of
// `comments` (ASCII, no line break) heads the file as a comment line. A failure that names the
// first path that is not UTF-8 (a TOML file cannot hold it) or is empty.
Result<std::string> tomlJobText(const JobSpec& job, const std::vector<std::string>& comments);

// The text as a TOML basic string, in quotes, with quotes, backslashes and control characters
// escaped; nothing when it is not UTF-8.
std::optional<std::string> tomlBasicString(std::string_view text);
