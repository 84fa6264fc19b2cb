#include "export/output_folder.h"

#include "platform/folders.h"

namespace {

// Past -99 the two digits would only repeat names.
constexpr int kLastFolderCounter = 99;

}  // namespace

std::string folderSuffix(int folderCounter)
{
    if (folderCounter <= 1) return "";
    std::string digits = std::to_string(folderCounter);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "-" + digits;
}

std::optional<std::string> createFreeFolder(const std::string& outputName)
{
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
