/*
 * Does the folder and path work through the wide-character Win32 calls, with both "\" and "/"
 * taken as separators. Paths are widened just before each system call, and answers are narrowed on
 * the way back. A listing holds a find handle, with an invalid handle stored as nullptr so that
 * the listing's bool test and its close agree on what is open. The questions about separators,
 * roots and equal names look at the characters alone and never ask the file system.
 */
#include "platform/folders.h"

#include <windows.h>

#include "platform/system_error.h"
#include "platform/utf16.h"

namespace {

// Strips separators of either kind from the end but keeps the first character, so "out\/" becomes
// "out" and a lone "\" stays.
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
    return path;
}

// "\\?\C:\x" and "\\?\UNC\server\share\x", as GetFinalPathNameByHandleW answers, in the form
// users type.
std::wstring withoutLongPathPrefix(const std::wstring& path)
{
    // Tested before the shorter prefix, which matches these paths too and would leave
    // "UNC\server\share\x". Dropping 8 characters and putting two separators in front gives
    // "\\server\share\x".
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

}  // namespace

FolderListing::~FolderListing()
{
    CloseFolderListing(*this);
}

FolderListing OpenFolderListing(const std::string& path)
{
    std::string pattern = path;
    // "out" becomes "out\*". An empty path gets no separator and becomes "*", the current
    // directory; "\*" would list the root of the current drive.
    if (!pattern.empty() && !IsPathSeparator(pattern.back())) pattern.push_back(kPathSeparator);
    pattern.push_back('*');
    WIN32_FIND_DATAW entry;
    const HANDLE found = FindFirstFileExW(widen(pattern).c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, 0);
    return FolderListing{found == INVALID_HANDLE_VALUE ? nullptr : found};
}

void CloseFolderListing(FolderListing& listing)
{
    if (listing.dir) FindClose(listing.dir);
    listing.dir = nullptr;
}

NewFolder CreateNewFolder(const std::string& path, std::string* reason)
{
    const std::string name = withoutTrailingSeparators(path);
    if (name.empty()) return NewFolder::nameTaken;  // the current directory
    if (CreateDirectoryW(widen(name).c_str(), nullptr) != 0) return NewFolder::created;
    // Read before any other system call, which could replace the code.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return NewFolder::nameTaken;
    if (error == ERROR_DIRECTORY) return NewFolder::parentNotAFolder;
    if (error == ERROR_PATH_NOT_FOUND) {
        // Windows says the same of a folder above that is missing and of one that is a file.
        std::size_t end = FileNameStart(name);
        while (end > 1 && IsPathSeparator(name[end - 1])) --end;
        // For "a\b\c" the name starts at 4 and the separator before it is dropped, so "a\b" is
        // looked up. When end is 0 the path has no folder part to ask about, and the answer is
        // noParent.
        const DWORD above = end > 0 ? GetFileAttributesW(widen(name.substr(0, end)).c_str()) : INVALID_FILE_ATTRIBUTES;
        return above != INVALID_FILE_ATTRIBUTES && !(above & FILE_ATTRIBUTE_DIRECTORY) ? NewFolder::parentNotAFolder : NewFolder::noParent;
    }
    if (reason) *reason = systemErrorText(static_cast<int>(error));
    return NewFolder::failed;
}

bool RemoveFile(const std::string& path)
{
    const std::wstring wide = widen(path);
    if (DeleteFileW(wide.c_str()) != 0) return true;
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    // This is the error of the attribute query, not of the delete. Only the two codes below show
    // that the name is absent; after any other, such as a denied access, the file may still be
    // there, so the answer is false.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool RemoveFolder(const std::string& path)
{
    return RemoveDirectoryW(widen(withoutTrailingSeparators(path)).c_str()) != 0;
}

Result<std::string> CurrentDirectory()
{
    // With no buffer the call returns the size needed, including the closing null; the second call
    // returns the length without it. For "C:\out" that is 7, then 6.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return Failure{kNoCurrentDirectory};
    std::wstring buffer(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, buffer.data());
    // A result of length or more means that the directory changed to a longer one between the two
    // calls and the buffer was not filled.
    if (written == 0 || written >= length) return Failure{kNoCurrentDirectory};
    buffer.resize(written);
    std::string path = narrow(buffer);
    if (!IsPathSeparator(path.back())) path.push_back(kPathSeparator);
    return path;
}

std::string RealPath(const std::string& path)
{
    // Opening the folder or file itself resolves links and junctions, and fails where nothing is.
    const HANDLE handle = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    // A buffer that is too small makes the call return the size it needs, null included, so one
    // retry at that size is enough unless the path grows meanwhile; the check after the close
    // catches that.
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    // Closed before the result is judged, so that the failure return below doesn't leak the
    // handle.
    CloseHandle(handle);
    if (length == 0 || length >= buffer.size()) return {};
    buffer.resize(length);
    return withoutTrailingSeparators(narrow(withoutLongPathPrefix(buffer)));
}

bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string WithPlatformSeparators(std::string path)
{
    for (char& c : path)
        if (c == '/') c = kPathSeparator;
    return path;
}

bool IsAbsolutePath(const std::string& path)
{
    // A drive ("D:\tiles", also "D:tiles", which is relative to that drive's own folder) or a
    // leading separator ("\\server\share", "\tiles" on the current drive).
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive || (!path.empty() && IsPathSeparator(path[0]));
}

std::size_t FileSystemRootLength(const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // "C:\tiles" gives 3; "C:tiles" gives 0, since it depends on that drive's current folder.
    if (drive) return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 0;
    // "\\server\share": both names present.
    if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
    // For "\\srv\pix\a" the scan starts at 2, stops at 5 after the server, steps over the
    // separator to 6 and stops at 9 after the share; the separator there makes the root 10 long.
    std::size_t end = 2;
    for (int part = 0; part < 2; ++part) {
        const std::size_t start = end;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        // An empty server or share name, as in "\\\share", names no root.
        if (end == start) return 0;
        if (part == 0) {
            // A server with nothing after it has no share, so it is no root either.
            if (end == path.size()) return 0;
            ++end;
        }
    }
    return end < path.size() ? end + 1 : end;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // Folds only ASCII letters; every other byte must match exactly.
    const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Either separator matches the other, so the roots "C:\" and "c:/" are the same.
        const bool separators = IsPathSeparator(a[i]) && IsPathSeparator(b[i]);
        if (!separators && folded(a[i]) != folded(b[i])) return false;
    }
    return true;
}
