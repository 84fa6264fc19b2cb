// The job reader on arbitrary bytes, which it mostly takes as a TOML job: a job is read, or one
// line of message comes back that names the job file.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/job_file.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

const std::string& jobPath()
{
    static const std::string path = fuzzFolder() + "/grass.quilt.toml";
    return path;
}

// What every TOML job read must hold: paths taken against the job's folder or kept absolute,
// numbers that are flags, mask 2 exactly for isometric jobs with drawn masks.
bool wellFormed(const JobSpec& job)
{
    const std::string folder = fuzzFolder() + "/";
    for (const std::string* path : {&job.tileAPath, &job.tileBPath, &job.maskPath[0], &job.maskPath[1], &job.outputName}) {
        // Generated masks name no files.
        const bool mask = path == &job.maskPath[0] || path == &job.maskPath[1];
        if (mask && job.generatedMasks && path->empty()) continue;
        if (path->empty() || (!path->starts_with(folder) && !IsAbsolutePath(*path))) return false;
    }
    if (!job.generatedMasks && job.maskPath[2].empty() == (job.isometric == 1)) return false;
    // Variants: a count in range, lists whose first item is the job's own file, a weight a file.
    const JobVariants& v = job.variants;
    if (v.count < 1 || v.count > kMostVariants) return false;
    if (!v.tiles.empty() && v.tiles.size() != static_cast<std::size_t>(terrainCount(job))) return false;
    for (std::size_t t = 0; t < v.tiles.size(); ++t) {
        const std::size_t files = v.tiles[t].paths.size();
        if (files > static_cast<std::size_t>(kMostVariants)) return false;
        const std::string& own = t == 0 ? job.tileAPath : t == 1 ? job.tileBPath : job.upperTerrains[t - 2].tilePath;
        if (files > 0 && v.tiles[t].paths.front() != own) return false;
        if (t < v.weights.size() && !v.weights[t].empty() && v.weights[t].size() != std::max<std::size_t>(files, 1)) return false;
    }
    return (job.isometric == 0 || job.isometric == 1) && (job.rowShift == 0 || job.rowShift == 1) &&
           (job.rowShift == 0 || job.isometric == 1) && job.createOutputParents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!writeFileBytes(jobPath(), std::vector<std::uint8_t>(data, data + size))) std::abort();
    const Result<JobSpec> job = readJob(jobPath());
    // Exactly one of the two: a job, or the message the user would be shown.
    if (job.value.has_value() == !job.error.empty()) std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool classic = bytes.starts_with(kJobMagic) || bytes.starts_with(std::string(kUtf8ByteOrderMark) + kJobMagic);
    if (classic) return 0;
    if (job && !wellFormed(*job)) std::abort();
    if (!job && (!job.error.starts_with("grass.quilt.toml:") || job.error.find_first_of("\r\n") != std::string::npos)) std::abort();
    return 0;
}
