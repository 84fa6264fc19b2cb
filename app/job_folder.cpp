#include "app/job_folder.h"

#include "platform/file_stamp.h"
#include "platform/folders.h"

bool takesPathsFromJobFolder(const std::string& jobPath, const JobSpec& job)
{
    // A TOML job names where each of its images came from; a classic job leaves that empty.
    const bool classic = job.imageOrigins.front().at.empty();
    if (!classic || job.tileAPath.empty() || IsAbsolutePath(job.tileAPath)) return false;
    const std::size_t nameStart = FileNameStart(jobPath);
    if (nameStart == 0) return false;  // the job is in the current folder
    return !StampFile(job.tileAPath).exists && StampFile(jobPath.substr(0, nameStart) + job.tileAPath).exists;
}
