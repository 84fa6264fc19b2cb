#include "export/output_folder.h"

#include "platform/file_stamp.h"
#include "platform/folders.h"

namespace {

// Past -99 the two digits would only repeat names.
constexpr int kLastFolderCounter = 99;

// The folder above the last component of path, without its trailing separators; empty when
// none is named, or for the root.
std::string parentOf(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string notAFolder(const std::string& path)
{
    return quoted(path) + " is a file, not a folder";
}

// Makes every missing folder above the last component of path, outermost first; what stood in
// the way when one cannot be made, a plain file of its name included, else empty. A root or a
// drive is never made.
std::string createParentFolders(const std::string& path)
{
    const std::string parent = parentOf(path);
    if (parent.empty() || OpenFolderListing(parent)) return "";
    if (const std::string problem = createParentFolders(parent); !problem.empty()) return problem;
    switch (CreateNewFolder(parent)) {
    case NewFolder::created:
        return "";
    case NewFolder::nameTaken:
        // Made by another export meanwhile, or a file.
        return OpenFolderListing(parent) ? "" : notAFolder(parent);
    case NewFolder::failed:
        break;
    }
    return "can't make the folder " + quoted(parent);
}

// Why the folder at path could not be made, when its name was free.
std::string cannotCreate(const std::string& path)
{
    const std::string parent = parentOf(path);
    if (!parent.empty() && !OpenFolderListing(parent))
        return StampFile(parent).exists ? notAFolder(parent) : "the folder " + quoted(parent) + " does not exist";
    return "can't make the folder " + quoted(path);
}

}  // namespace

std::string folderSuffix(int folderCounter)
{
    if (folderCounter <= 1) return "";
    std::string digits = std::to_string(folderCounter);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "-" + digits;
}

Result<std::string> createFreeFolder(const std::string& outputName, MissingParents parents)
{
    if (parents == MissingParents::create) {
        if (const std::string problem = createParentFolders(outputName); !problem.empty()) return Failure{problem};
    }
    for (int folderCounter = 1; folderCounter <= kLastFolderCounter; ++folderCounter) {
        const std::string suffix = folderSuffix(folderCounter);
        switch (CreateNewFolder(outputName + suffix)) {
        case NewFolder::created:
            return suffix;
        case NewFolder::nameTaken:
            if (OpenFolderListing(outputName + suffix)) continue;  // an earlier folder: try the next name
            return Failure{notAFolder(outputName + suffix)};  // a file of that name: the export fails, as it always has
        case NewFolder::failed:
            return Failure{cannotCreate(outputName + suffix)};
        }
    }
    return Failure{quoted(outputName) + " and " + quoted(outputName + folderSuffix(2)) + " to " +
                   quoted(outputName + folderSuffix(kLastFolderCounter)) + " are all taken"};
}
