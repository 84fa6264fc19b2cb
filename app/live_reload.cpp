/*
 * Polls file stamps to tell when a job should be loaded again. watchJob takes the first stamps,
 * reloadDue compares them on later calls, and once it gives true, reloadJob reads the job and
 * starts the watch afresh. The times passed in must come from one millisecond clock.
 */
#include "app/live_reload.h"

#include "app/job_file.h"

namespace {

void watchPaths(JobWatch& watch, std::vector<std::string> paths, std::int64_t now)
{
    watch.paths = std::move(paths);
    watch.stamps.clear();
    for (const std::string& path : watch.paths) watch.stamps.push_back(StampFile(path));
    watch.lastLook = now;
    watch.changedAt = -1;
}

std::vector<std::string> jobAndImages(const std::string& jobPath, const JobSpec& job)
{
    std::vector<std::string> paths = sourcePaths(job);
    // The job file must come first: reloadJob takes its stamp with front().
    paths.insert(paths.begin(), jobPath);
    return paths;
}

}  // namespace

JobWatch watchJob(const std::string& jobPath, const JobSpec& job, std::int64_t now)
{
    JobWatch watch;
    watch.jobPath = jobPath;
    watchPaths(watch, jobAndImages(jobPath, job), now);
    return watch;
}

bool reloadDue(JobWatch& watch, std::int64_t now)
{
    if (now - watch.lastLook >= kLookMilliseconds) {
        watch.lastLook = now;
        for (std::size_t i = 0; i < watch.paths.size(); ++i) {
            const FileStamp stamp = StampFile(watch.paths[i]);
            if (stamp == watch.stamps[i]) continue;
            watch.stamps[i] = stamp;
            watch.changedAt = now;
        }
    }
    // Each change seen restarts the wait: changes at 1000 and 1100 make this true from 1250.
    return watch.changedAt >= 0 && now - watch.changedAt >= kStillMilliseconds;
}

Result<LoadedJob> reloadJob(JobWatch& watch, std::int64_t now)
{
    // Cleared before reading, so a job that cannot be read is not tried again until a watched file
    // changes.
    watch.changedAt = -1;
    const Result<JobSpec> job = readJob(watch.jobPath);
    if (!job) return Failure{job.error};
    // Every stamp is from before its file was read (the job file's from the last look), so a
    // save in between shows as a change at the next look.
    const FileStamp jobStamp = watch.stamps.front();
    watchPaths(watch, jobAndImages(watch.jobPath, *job), now);
    watch.stamps.front() = jobStamp;
    return loadJob(*job);
}
