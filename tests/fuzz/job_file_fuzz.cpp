// The job-file reader on arbitrary bytes: a job is read or its message comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/job_file.h"
#include "image/bmp_write.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

const std::string& jobPath()
{
    static const std::string path = fuzzFolder() + "/job.txt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!writeFileBytes(jobPath(), std::vector<std::uint8_t>(data, data + size))) std::abort();
    const Result<JobSpec> job = readJobFile(jobPath());
    // Exactly one of the two: a job, or the message the user would be shown.
    if (job.value.has_value() == !job.error.empty()) std::abort();
    return 0;
}
