#include "export/save_tiles.h"

#include "export/output_folder.h"
#include "platform/bmp_write.h"
#include "platform/folders.h"
#include "platform/sprites.h"

namespace {

std::string tileFileName(std::size_t index)
{
    return std::string{static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10)} + ".bmp";
}

// Where the folder is, for the user: relative names under the current directory, absolute
// names as the folder's real path.
std::string shownPath(const std::string& folder)
{
    if (!folder.empty() && folder.front() == kPathSeparator) {
        const std::string real = RealPath(folder);
        return (real.empty() ? folder : real) + kPathSeparator;
    }
    return CurrentDirectory() + folder + kPathSeparator;
}

}  // namespace

Result<std::string> exportTiles(const std::string& outputName, const TransitionSet& tiles,
                                const std::vector<ExtraFile>& extras)
{
    const Failure failed{kSaveErrorMessage};
    const std::optional<std::string> suffix = findFreeFolderSuffix(outputName);
    if (!suffix) return failed;
    const std::string folder = outputName + *suffix + kPathSeparator;
    if (!CreateFolder(folder)) return failed;
    std::vector<std::string> names;
    for (std::size_t n = 0; n < tiles.size(); ++n) names.push_back(tileFileName(n));
    for (const ExtraFile& extra : extras) names.push_back(extra.name);
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string path = folder + names[n];
        if (n < tiles.size() ? SaveSpriteBmp(tiles[n], path) : writeFileBytes(path, extras[n - tiles.size()].bytes))
            continue;
        // All or nothing: the folder is new, so every file in it is this export's.
        for (std::size_t written = 0; written <= n; ++written) RemoveFile(folder + names[written]);
        RemoveFolder(folder);
        return failed;
    }
    return shownPath(outputName + *suffix);
}

Result<std::string> saveTiles(const JobSpec& job, const TransitionSet& tiles)
{
    return exportTiles(job.outputName, tiles);
}
