#include "app/job_file.h"

#include <string_view>

#include "app/toml_job.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"
#include "platform/text_file.h"

std::int32_t parseJobNumber(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    std::uint32_t value = 0;  // unsigned, so overflow wraps modulo 2^32
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(line[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

namespace {

// The first line without the byte-order mark that editors on Windows put before it.
std::string firstLine(TextFile& file)
{
    std::string line = ReadTextLine(file);
    if (line.starts_with(kUtf8ByteOrderMark)) line.erase(0, std::string_view(kUtf8ByteOrderMark).size());
    return line;
}

// The job's relative paths with the job file's folder in front, as the TOML reader takes its own.
void takePathsFromJobFolder(JobSpec& job, const std::string& jobPath)
{
    const std::string folder = jobPath.substr(0, FileNameStart(jobPath));
    for (std::string* path : {&job.tileAPath, &job.tileBPath, &job.maskPath[0], &job.maskPath[1], &job.maskPath[2], &job.outputName})
        if (!path->empty() && !IsAbsolutePath(*path)) *path = folder + *path;
}

}  // namespace

Failure cannotOpenJobFile(const std::string& path, const FileNotRead& why)
{
    if (why.what == UnreadFile::missing) return {"can't open job-file", "no such file '" + path + "'"};
    if (why.what == UnreadFile::folder) return {"can't open job-file", "'" + path + "' is a folder"};
    return {"can't open job-file", "'" + path + "' cannot be read" + (why.reason.empty() ? "" : ": " + why.reason)};
}

Result<JobSpec> readJobFile(const std::string& path, ClassicPaths paths)
{
    FileNotRead why;
    TextFile file = OpenTextFile(path, &why);
    if (!file) return cannotOpenJobFile(path, why);
    const std::string first = firstLine(file);
    if (!file.failure.empty()) return cannotOpenJobFile(path, {UnreadFile::failed, file.failure});
    if (first != kJobMagic) return Failure{"invalid job-file"};
    // Line 2 is free; lines 3 to 26 are two free lines and then one value, eight times over.
    ReadTextLine(file);
    JobSpec job;
    std::string* const textFields[] = {&job.tileAPath, &job.tileBPath, &job.maskPath[0],
                                       &job.maskPath[1], &job.maskPath[2], &job.outputName};
    std::int32_t* const numberFields[] = {&job.isometric, &job.rowShift};
    for (int group = 0; group < 8; ++group) {
        ReadTextLine(file);
        ReadTextLine(file);
        const std::string value = ReadTextLine(file);
        if (group < 6)
            *textFields[group] = value;
        else
            *numberFields[group - 6] = parseJobNumber(value);
    }
    if (!file.failure.empty()) return cannotOpenJobFile(path, {UnreadFile::failed, file.failure});
    CloseTextFile(file);
    if (paths == ClassicPaths::fromJobFolder) takePathsFromJobFolder(job, path);
    return job;
}

Result<JobSpec> readJob(const std::string& path, ClassicPaths paths)
{
    FileNotRead why;
    TextFile file = OpenTextFile(path, &why);
    if (!file) return cannotOpenJobFile(path, why);
    const bool classic = firstLine(file) == kJobMagic;
    if (!file.failure.empty()) return cannotOpenJobFile(path, {UnreadFile::failed, file.failure});
    CloseTextFile(file);
    if (classic) return readJobFile(path, paths);
    Result<JobSpec> job = readTomlJob(path);
    // A file not named as a TOML job is most likely a classic job with a mistake in its first
    // line: it keeps the classic job's message, with what the TOML reader found after it.
    if (!job && !path.ends_with(".toml")) return Failure{"invalid job-file (" + job.error + ")"};
    return job;
}
