// Image loading and the tile build on arbitrary BMP bytes, square and isometric, with the
// panel, the sample map and the Tiled files made from the result. The bytes are every image of
// the job, then tile A alone beside small valid images.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/job_file.h"
#include "export/tiled_files.h"
#include "platform/bmp_write.h"
#include "platform/drawing_area.h"
#include "preview/frame_loop.h"
#include "preview/sample_map.h"
#include "synth/loaded_job.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

const std::string& folder()
{
    return fuzzFolder();
}

void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    if (!writeFileBytes(folder() + "/" + name, bytes)) std::abort();
}

// An 8 x 8 picture, red on the left, green on the right: a valid stand-in for the other images.
std::vector<std::uint8_t> standIn()
{
    Picture p{8, 8, std::vector<Colour>(64)};
    for (int i = 0; i < 64; ++i) p.pixels[static_cast<std::size_t>(i)] = i % 8 < 4 ? rgb(255, 0, 0) : rgb(0, 255, 0);
    return encodeBmp24(p);
}

void writeJob(const char* name, const std::string& images, int isometric)
{
    std::string text = "_33vt+\nfuzz\n";
    const std::string f = folder() + "/";
    const std::string values[] = {f + images + "a.bmp", f + images + "b.bmp", f + images + "m0.bmp",
                                  f + images + "m1.bmp", f + images + "m2.bmp", f + "out",
                                  std::to_string(isometric), "1"};
    for (const std::string& v : values) text += "\n\n" + v + "\n";
    write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Smaller than the preview's, so that most of the sample map is clipped away.
constexpr int kAreaWidth = 256, kAreaHeight = 192;

void runJob(const char* name)
{
    const Result<JobSpec> job = readJobFile(folder() + "/" + name);
    if (!job) std::abort();  // the job files are written by LLVMFuzzerInitialize
    const Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) return;  // most inputs end here, with the message
    // Opened only for a set to draw.
    std::optional<DrawingArea> area = OpenDrawingArea(1, 0, 0, kAreaWidth, kAreaHeight, true, 0, 0);
    if (!area) return;
    drawPanel(*area, *loaded);
    drawSampleMap(*area, *loaded);
    tiledFiles(*loaded, ImageFormat::bmp);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* n : {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"}) write(std::string("valid-") + n, standIn());
    writeJob("all-square.txt", "in-", 0);
    writeJob("all-iso.txt", "in-", 1);
    writeJob("a-square.txt", "mixed-", 0);
    writeJob("a-iso.txt", "mixed-", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const char* n : {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"}) write(std::string("in-") + n, bytes);
    write("mixed-a.bmp", bytes);
    for (const char* n : {"b.bmp", "m0.bmp", "m1.bmp", "m2.bmp"})
        if (access((folder() + "/mixed-" + n).c_str(), F_OK) != 0) write(std::string("mixed-") + n, standIn());
    for (const char* job : {"all-square.txt", "all-iso.txt", "a-square.txt", "a-iso.txt"}) runJob(job);
    return 0;
}
