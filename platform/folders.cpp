/*
 * Does the folder and path work through POSIX calls, with "/" as the one separator. A listing
 * holds its directory stream as an untyped pointer, which the destructor and an explicit close
 * release through the same function. Where a call fails, errno is read at once to tell a missing
 * or taken name from other failures.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system_error.h"

FolderListing::~FolderListing()
{
    CloseFolderListing(*this);
}

FolderListing OpenFolderListing(const std::string& path)
{
    return FolderListing{opendir(path.empty() ? "." : path.c_str())};
}

void CloseFolderListing(FolderListing& listing)
{
    if (listing.dir) closedir(static_cast<DIR*>(listing.dir));
    // Cleared so that the destructor, or a second close, finds nothing left to close.
    listing.dir = nullptr;
}

NewFolder CreateNewFolder(const std::string& path, std::string* reason)
{
    // The loop below stops at one character: "out//" becomes "out", while "/" stays "/" and
    // doesn't turn into the empty name.
    std::string name = path;
    while (name.size() > 1 && name.back() == kPathSeparator) name.pop_back();
    if (name.empty()) return NewFolder::nameTaken;  // the current directory
    if (mkdir(name.c_str(), 0777) == 0) return NewFolder::created;
    switch (errno) {
    case EEXIST: return NewFolder::nameTaken;
    case ENOENT: return NewFolder::noParent;
    case ENOTDIR: return NewFolder::parentNotAFolder;
    default:
        if (reason) *reason = lastSystemErrorText();
        return NewFolder::failed;
    }
}

bool RemoveFile(const std::string& path)
{
    if (unlink(path.c_str()) == 0) return true;
    // A read-only file system refuses even names that are not there: look whether one is.
    struct stat info {};
    // lstat looks at the name itself, so a link whose target is gone still counts as left. ENOTDIR
    // means that a component above is not a folder, so nothing can exist below it.
    return lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool RemoveFolder(const std::string& path)
{
    return rmdir(path.c_str()) == 0;
}

Result<std::string> CurrentDirectory()
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return Failure{kNoCurrentDirectory};
    std::string path = buffer;
    // At the root the path is already "/" and must not become "//".
    if (path.back() != kPathSeparator) path.push_back(kPathSeparator);
    return path;
}

std::string RealPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result, which is copied and then freed here.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool IsPathSeparator(char c)
{
    return c == kPathSeparator;
}

std::string WithPlatformSeparators(std::string path)
{
    return path;
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == kPathSeparator;
}

std::size_t FileSystemRootLength(const std::string& path)
{
    return IsAbsolutePath(path) ? 1 : 0;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    return a == b;
}
