#include "tests/support/fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "image/bmp_write.h"
#include "platform/folders.h"

namespace fixtures {

TempDir::TempDir()
{
    // A new folder of a random name under TMPDIR (the Windows temporary folder there), as
    // mkdtemp makes one.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 | seed());
    for (int attempt = 0; path.empty(); ++attempt) {
        if (attempt == 100) throw std::runtime_error("no temporary folder could be made");
        const std::filesystem::path candidate = base / ("quiltforge-test-" + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(candidate)) path = candidate.string();
    }
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

Picture makePicture(int width, int height, const std::function<Colour(int x, int y)>& colourAt)
{
    Picture picture{width, height, {}};
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y) * width + x] = colourAt(x, y);
    return picture;
}

void writeBmp(const std::string& path, const Picture& picture)
{
    if (!writeFileBytes(path, encodeBmp24(picture))) throw std::runtime_error("cannot write " + path);
}

Sprite spriteFrom(const Picture& picture)
{
    Sprite sprite = *CreateSprite(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) WritePixel(sprite, x, y, picture.at(x, y));
    return sprite;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::map<std::string, std::string> folderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

std::string shownFolder(const std::string& base, const std::string& relative)
{
    std::string shown = base + kPathSeparator + relative + kPathSeparator;
    std::replace(shown.begin(), shown.end(), '/', kPathSeparator);
    return shown;
}

std::string jobFileText(const JobSpec& job)
{
    const std::string values[] = {job.tileAPath, job.tileBPath, job.maskPath[0], job.maskPath[1],
                                  job.maskPath[2], job.outputName, std::to_string(job.isometric),
                                  std::to_string(job.rowShift)};
    std::string text = std::string(kJobMagic) + "\n# job\n";
    for (const std::string& value : values) text += "\n# value below\n" + value + "\n";
    return text;
}

JobSpec useJob(const JobSpec& job, const std::string& path)
{
    writeFile(path, jobFileText(job));
    Result<JobSpec> read = readJobFile(path);
    if (!read) throw std::runtime_error(read.error);
    return *read;
}

}  // namespace fixtures

namespace fixtures {

JobSpec writeTileJob(const TileJob& tiles)
{
    JobSpec job;
    job.tileAPath = "a.bmp";
    job.tileBPath = "b.bmp";
    job.maskPath = {"mask0.bmp", "mask1.bmp", "mask2.bmp"};
    job.outputName = tiles.outputName;
    job.isometric = tiles.isometric;
    job.rowShift = tiles.rowShift;
    writeBmp(job.tileAPath, tiles.tileA);
    writeBmp(job.tileBPath, tiles.tileB);
    for (int n = 0; n < 3; ++n)
        if (!tiles.masks[n].pixels.empty()) writeBmp(job.maskPath[n], tiles.masks[n]);
    JobSpec read = useJob(job);
    read.blend = tiles.blend;
    return read;
}

LoadedJob loadTileJob(const TileJob& tiles)
{
    Result<LoadedJob> loaded = loadJob(writeTileJob(tiles));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}


namespace {

// Whether a warning's text (after "warning: ") is the check's: the seams ("tiles do not join: ",
// for a level of many terrains "terrain 3 masks: tiles do not join: "), or the tiles' shape
// alone ("tile 01 leaves 8 pixels of the tile's shape empty ...").
bool isCheckWarning(std::string_view rest)
{
    if (rest.starts_with("tiles do not join: ")) return true;
    if (rest.starts_with("terrain ") && rest.find(" masks: tiles do not join: ") != std::string_view::npos) return true;
    return (rest.starts_with("tile") || rest.starts_with("cell")) && rest.find("the tile's shape") != std::string_view::npos;
}

}  // namespace

std::string withoutSeamWarnings(const std::string& text)
{
    constexpr std::string_view kWarning = "warning: ";
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end + 1 - at);
        at = end + 1;
        std::size_t found = line.find(kWarning);
        while (found != std::string::npos && !isCheckWarning(std::string_view(line).substr(found + kWarning.size())))
            found = line.find(kWarning, found + 1);
        if (found == std::string::npos) kept += line;
        else if (found >= 2 && line.compare(found - 2, 2, "  ") == 0) kept += line.substr(0, found - 2) + (line.back() == '\n' ? "\n" : "");
    }
    return kept;
}

std::vector<std::string> withoutSeamWarnings(const std::vector<std::string>& titles, const std::string& plain)
{
    std::vector<std::string> kept;
    for (const std::string& title : titles) {
        const std::string without = withoutSeamWarnings(title);
        if (without != (kept.empty() ? plain : kept.back())) kept.push_back(without);
    }
    return kept;
}

}  // namespace fixtures
