#include "export/output_folder.h"

#include <vector>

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

// Why the folder at path could not be made when its name was free, from what the system said.
std::string cannotCreate(const std::string& path, NewFolder made, const std::string& reason)
{
    const std::string parent = parentOf(path);
    if (!parent.empty() && made == NewFolder::noParent) return "the folder " + quoted(parent) + " does not exist";
    if (!parent.empty() && made == NewFolder::parentNotAFolder) return notAFolder(parent);
    return "can't make the folder " + quoted(path) + (reason.empty() ? "" : ": " + reason);
}

// Makes every missing folder above the last component of path, outermost first; what stood in
// the way when one cannot be made, a plain file of its name included, else empty. A root or a
// drive is never made.
std::string createParentFolders(const std::string& path)
{
    const std::string parent = parentOf(path);
    if (parent.empty() || OpenFolderListing(parent)) return "";
    if (const std::string problem = createParentFolders(parent); !problem.empty()) return problem;
    std::string reason;
    const NewFolder made = CreateNewFolder(parent, &reason);
    switch (made) {
    case NewFolder::created:
        return "";
    case NewFolder::nameTaken:
        // Made by another export meanwhile, or a file.
        return OpenFolderListing(parent) ? "" : notAFolder(parent);
    default:
        return cannotCreate(parent, made, reason);
    }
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
        std::string reason;
        const NewFolder made = CreateNewFolder(outputName + suffix, &reason);
        switch (made) {
        case NewFolder::created:
            return suffix;
        case NewFolder::nameTaken:
            if (OpenFolderListing(outputName + suffix)) continue;  // an earlier folder: try the next name
            return Failure{notAFolder(outputName + suffix)};  // a file of that name: the export fails, as it always has
        default:
            return Failure{cannotCreate(outputName + suffix, made, reason)};
        }
    }
    return Failure{quoted(outputName) + " and " + quoted(outputName + folderSuffix(2)) + " to " +
                   quoted(outputName + folderSuffix(kLastFolderCounter)) + " are all taken"};
}

std::string lexicallyNormalPath(const std::string& path)
{
    std::size_t root = FileSystemRootLength(path);
    if (root == 0 && !path.empty() && IsPathSeparator(path[0])) root = 1;  // Windows' \tiles: the drive's root
    std::vector<std::string> steps;
    for (std::size_t at = root; at < path.size();) {
        std::size_t end = at;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        const std::string step = path.substr(at, end - at);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..") steps.pop_back();
            else if (root == 0) steps.push_back(step);  // above a relative path's start: kept
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string normal = WithPlatformSeparators(path.substr(0, root));
    for (std::size_t n = 0; n < steps.size(); ++n) normal += (n == 0 ? "" : std::string(1, kPathSeparator)) + steps[n];
    if (normal.empty()) return ".";
    if (!steps.empty() && IsPathSeparator(path.back())) normal += kPathSeparator;
    return normal;
}

std::string folderPathWithoutDotSteps(const std::string& path)
{
    const std::string normal = lexicallyNormalPath(path);
    if (normal == path) return WithPlatformSeparators(normal);
    const std::string real = RealPath(path);
    if (real.empty() || RealPath(normal) == real) return WithPlatformSeparators(normal);
    const bool endsWithSeparator = !path.empty() && IsPathSeparator(path.back());
    return WithPlatformSeparators(endsWithSeparator ? real + kPathSeparator : real);
}
