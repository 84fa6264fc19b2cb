#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/result.h"
#include "synth/job.h"
#include "synth/loaded_job.h"

// Watches the job file and the images of the job last read from it, for the preview's reload.
// A stat of the six files at most every kLookMilliseconds: a few system calls a second cost
// nothing measurable, need no descriptor that has to follow renames and deletes, and work the
// same on every file system and platform.
struct JobWatch {
    std::string jobPath;
    std::vector<std::string> paths;  // the job file, then the images
    std::vector<FileStamp> stamps;   // as last seen
    std::int64_t lastLook = 0;
    std::int64_t changedAt = -1;  // when the last change was seen; -1 while none waits
};

constexpr std::int64_t kLookMilliseconds = 50;
// A paint program may write a big file in pieces: the files must be still this long first.
constexpr std::int64_t kStillMilliseconds = 150;

// A watch over the job file and the images of job, as they are now.
JobWatch watchJob(const std::string& jobPath, const JobSpec& job, std::int64_t now);

// True once a watched file changed and then all of them stayed as they were for
// kStillMilliseconds; looks at the files at most every kLookMilliseconds.
bool reloadDue(JobWatch& watch, std::int64_t now);

// Reads the job file again and loads its job. From then on the watch follows the images of the
// job read, also when they fail to load.
Result<LoadedJob> reloadJob(JobWatch& watch, std::int64_t now);
