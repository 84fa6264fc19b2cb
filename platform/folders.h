#pragma once
#include <cstddef>
#include <string>

#include "platform/result.h"

// A listing of a folder's entries, closed when the value goes or by CloseFolderListing.
struct FolderListing {
    FolderListing() = default;
    explicit FolderListing(void* dir) : dir(dir) {}
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing();
    explicit operator bool() const { return dir != nullptr; }
    void* dir = nullptr;  // the open directory stream; nullptr names none
};

// Opens a listing of every entry of an existing folder; a closed listing when the path names
// nothing, a plain file, or a folder that cannot be listed. An empty path is the current directory.
FolderListing OpenFolderListing(const std::string& path);
void CloseFolderListing(FolderListing& listing);

// Creates the last component of path (trailing separators ignored); the parent must exist. A
// name already taken (by anything) is told from other failures, and those apart as the system
// said: the folder above is not there, or is a file; else `failed`, with the system's words in
// *reason when it is given. The check and the creation are one step of the file system, so two
// processes or threads never both get `created` for one name. An empty path is the current
// directory: taken.
enum class NewFolder { created, nameTaken, noParent, parentNotAFolder, failed };
NewFolder CreateNewFolder(const std::string& path, std::string* reason = nullptr);

// True when nothing of that name is left: removed, or there was none.
bool RemoveFile(const std::string& path);
bool RemoveFolder(const std::string& path);  // an empty folder only

// The absolute path of the current directory, ending with the separator; a failure when it
// cannot be found (it was removed, say), never a guess.
inline constexpr const char* kNoCurrentDirectory = "can't find the current directory";
Result<std::string> CurrentDirectory();

// The absolute path with links resolved, or empty when it cannot be found.
std::string RealPath(const std::string& path);

// Where the program joins paths; on Windows both "\\" and "/" separate what a user typed.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif
bool IsPathSeparator(char c);

// Where the last component of the path begins: after its last separator, 0 when it has none.
inline std::size_t FileNameStart(const std::string& path)
{
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return start;
}

// A path the program built, as it shows it: on Windows every "/" becomes "\\", so that the current
// folder joined with a job's "out/grass" reads in one form; unchanged on Linux, where "\\" can be
// part of a name.
std::string WithPlatformSeparators(std::string path);

// Names its own root rather than a place under the current directory.
bool IsAbsolutePath(const std::string& path);

// The length of the root that begins the path when that root names a whole file system: "/" on
// Linux; "C:\" and "\\server\share\" (either separator, the last one optional) on Windows.
// 0 for a relative path and for Windows' "C:tiles" and "\tiles", which depend on a current
// folder or drive.
std::size_t FileSystemRootLength(const std::string& path);

// Whether two names of one folder's entries (or two roots) name the same entry: byte for byte
// on Linux, ASCII letters in either case on Windows.
bool SameFileName(const std::string& a, const std::string& b);
