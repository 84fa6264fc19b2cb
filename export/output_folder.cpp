#include "export/output_folder.h"

#include "platform/folders.h"

namespace {

// Past -99 the two digits would only repeat names.
constexpr int kLastFolderCounter = 99;

// Makes every missing folder above the last component of path, outermost first; false when one
// cannot be made, a plain file of its name included. A root or a drive is never made.
bool createParentFolders(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    if (end == 0) return true;  // no parent named, or the root
    const std::string parent = path.substr(0, end);
    if (OpenFolderListing(parent)) return true;
    if (!createParentFolders(parent)) return false;
    switch (CreateNewFolder(parent)) {
    case NewFolder::created:
        return true;
    case NewFolder::nameTaken:
        return static_cast<bool>(OpenFolderListing(parent));  // made by another export meanwhile, or a file
    case NewFolder::failed:
        return false;
    }
    return false;
}

}  // namespace

std::string folderSuffix(int folderCounter)
{
    if (folderCounter <= 1) return "";
    std::string digits = std::to_string(folderCounter);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "-" + digits;
}

std::optional<std::string> createFreeFolder(const std::string& outputName, MissingParents parents)
{
    if (parents == MissingParents::create && !createParentFolders(outputName)) return std::nullopt;
    for (int folderCounter = 1; folderCounter <= kLastFolderCounter; ++folderCounter) {
        const std::string suffix = folderSuffix(folderCounter);
        switch (CreateNewFolder(outputName + suffix)) {
        case NewFolder::created:
            return suffix;
        case NewFolder::nameTaken:
            if (OpenFolderListing(outputName + suffix)) continue;  // an earlier folder: try the next name
            return std::nullopt;  // a file of that name: the export fails, as it always has
        case NewFolder::failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
