// The job-file reader on arbitrary bytes: a job is read or the run ends with its message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/job_file.h"
#include "platform/bmp_write.h"
#include "tests/fuzz/fuzz_desktop.h"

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
    try {
        readJobFile(jobPath());
    } catch (const RunEnded&) {
    }
    return 0;
}
