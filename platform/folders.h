#pragma once
#include <string>

using FolderListing = int;  // 0 names none

// Opens a listing of every entry of an existing folder; 0 when the path names nothing, a plain
// file, or a folder that cannot be listed. An empty path is the current directory.
FolderListing OpenFolderListing(const std::string& path);
void CloseFolderListing(FolderListing listing);

// Creates the last component of path (trailing separators ignored); the parent must exist.
// Fails when anything of that name exists.
bool CreateFolder(const std::string& path);

bool RemoveFile(const std::string& path);
bool RemoveFolder(const std::string& path);  // an empty folder only

// The absolute path of the current directory, ending with "/".
std::string CurrentDirectory();

// The absolute path with links resolved, or empty when it cannot be found.
std::string RealPath(const std::string& path);

constexpr char kPathSeparator = '/';
