// Resident memory over many live reloads: in one process, the bundled isometric job read and
// loaded again and again, each new LoadedJob built while the one before is still alive and then
// assigned over it, as the preview does. Prints the resident size after the first load and after
// the last reload. Usage: quiltforge_reload_memory
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/job_file.h"
#include "synth/loaded_job.h"

namespace {

constexpr int kReloads = 1000;
constexpr const char* kJobFile = "isometric-grass-sand.txt";  // its paths are relative to its folder

// VmRSS from /proc/self/status, in KiB; -1 when it cannot be read.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

Result<LoadedJob> readAndLoad()
{
    const Result<JobSpec> job = readJobFile(kJobFile);
    if (!job) return Failure{job.error};
    return loadJob(*job);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "reload_memory: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main()
{
    if (chdir(QF_EXAMPLES_DIR) != 0) return fail("can't enter " QF_EXAMPLES_DIR);
    Result<LoadedJob> first = readAndLoad();
    if (!first) return fail(first.error);
    LoadedJob shown = std::move(*first);
    const long afterFirst = residentKiB();
    for (int n = 0; n < kReloads; ++n) {
        Result<LoadedJob> reloaded = readAndLoad();
        if (!reloaded) return fail(reloaded.error);
        shown = std::move(*reloaded);
    }
    const long afterLast = residentKiB();
    if (afterFirst <= 0 || afterLast <= 0) {
        std::puts("resident size: /proc/self/status has no VmRSS");
        return 0;
    }
    std::printf("resident after the first load: %.1f MiB, after %d reloads: %.1f MiB (%.2f x)\n",
                afterFirst / 1024.0, kReloads, afterLast / 1024.0, static_cast<double>(afterLast) / afterFirst);
    return 0;
}
