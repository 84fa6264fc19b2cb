#include "export/save_tiles.h"

#include "app/ending.h"
#include "app/job_file.h"
#include "export/output_folder.h"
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

std::optional<std::string> exportTiles(const std::string& outputName, const TransitionSet& tiles)
{
    const std::optional<std::string> suffix = findFreeFolderSuffix(outputName);
    if (!suffix) return std::nullopt;
    const std::string folder = outputName + *suffix;
    if (!CreateFolder(folder + kPathSeparator)) return std::nullopt;
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        if (SaveSpriteBmp(tiles[n], folder + kPathSeparator + tileFileName(n))) continue;
        // All or nothing: the folder is new, so every file in it is this export's.
        for (std::size_t written = 0; written <= n; ++written)
            RemoveFile(folder + kPathSeparator + tileFileName(written));
        RemoveFolder(folder);
        return std::nullopt;
    }
    return shownPath(folder);
}

void saveTiles()
{
    const std::optional<std::string> folder = exportTiles(jobSpec().outputName, transitionSet());
    if (folder)
        showMessage("saved", "images saved to\r\n" + *folder);
    else
        showMessage("error", kSaveErrorMessage);
}
