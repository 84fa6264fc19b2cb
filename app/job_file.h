#pragma once
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/result.h"
#include "synth/job.h"

// Where a classic job's relative paths (images and output folder) are taken from: the current
// directory, or the job file's folder (--relative-to-job), as a TOML job's always are. An empty
// path stays empty either way.
enum class ClassicPaths { fromCurrentDirectory, fromJobFolder };

// Reads the classic job file at path: "can't open job-file" when it cannot be opened, "invalid
// job-file" when its first line, after an optional UTF-8 byte-order mark, is not the magic.
// Nothing else is checked; the file is closed after.
Result<JobSpec> readJobFile(const std::string& path, ClassicPaths paths = ClassicPaths::fromCurrentDirectory);

// Reads a job file of either format: a classic job when its first line, after an optional UTF-8
// byte-order mark, is the magic, else a TOML job (readTomlJob); "can't open job-file" when it
// cannot be opened. A TOML job that fails in a file whose name does not end in ".toml" gives
// "invalid job-file (" and the TOML reader's message ")".
Result<JobSpec> readJob(const std::string& path, ClassicPaths paths = ClassicPaths::fromCurrentDirectory);

// Blanks and tabs, one sign, decimal digits in 32-bit arithmetic that wraps; 0 without digits.
std::int32_t parseJobNumber(const std::string& line);

inline constexpr const char* kJobMagic = "_33vt+";
inline constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// "can't open job-file", with the cause the batch command shows under it, as opening or reading
// the file found: no such file, a folder, or a file that cannot be read, with the system's
// words when they are known.
Failure cannotOpenJobFile(const std::string& path, const FileNotRead& why);
