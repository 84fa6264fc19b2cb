#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/system_error.h"
#include "platform/utf16.h"

namespace {

// Sharing must allow what other programs already have open: without the write flag, opening a file
// that someone is writing would fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An existing plain file opened for reading (other programs may go on writing or renaming it),
// or INVALID_HANDLE_VALUE, and then *why says which when given. A folder opens too, to be told
// apart from a file that cannot be read.
HANDLE openExistingFile(const std::string& path, FileNotRead* why)
{
    const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (why)
            *why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileNotRead{UnreadFile::missing}
                                                                                  : FileNotRead{UnreadFile::failed, systemErrorText(static_cast<int>(error))};
        return handle;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (why) *why = known ? FileNotRead{UnreadFile::folder} : FileNotRead{UnreadFile::failed, lastSystemErrorText()};
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// False with the reason set when a write fails.
bool writeAll(HANDLE handle, const std::uint8_t* bytes, std::size_t count, std::string& reason)
{
    std::size_t done = 0;
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes + done, chunk, &written, nullptr)) {
            reason = lastSystemErrorText();
            return false;
        }
        if (written == 0) {
            // A write of nothing at all: the disk took no more.
            reason = systemErrorText(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

// Fills a file that handle has just created from make's pieces, closes it, and removes it
// again when anything failed or make threw.
FileWrite fillNewFile(HANDLE handle, const std::wstring& path, const std::function<bool(const FilePieceSink&)>& make)
{
    std::string reason;
    struct Unfinished {
        HANDLE handle;
        const std::wstring& path;
        bool kept = false;
        ~Unfinished()
        {
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
            if (!kept) DeleteFileW(path.c_str());
        }
    } file{handle, path};
    const bool written = make([handle, &reason](const std::uint8_t* bytes, std::size_t count) { return writeAll(handle, bytes, count, reason); });
    const bool closed = CloseHandle(std::exchange(file.handle, INVALID_HANDLE_VALUE)) != 0;
    if (!closed && reason.empty()) reason = lastSystemErrorText();
    file.kept = written && closed;
    if (file.kept) return {true};
    return {false, reason};
}

// The bytes as one piece.
std::function<bool(const FilePieceSink&)> onePiece(const std::vector<std::uint8_t>& bytes)
{
    // Holds a reference, so bytes must outlive the returned function; the callers here use it up
    // within the same call.
    return [&bytes](const FilePieceSink& put) { return put(bytes.data(), bytes.size()); };
}

}  // namespace

int OpenForReading(const std::string& path, FileNotRead* why)
{
    const HANDLE handle = openExistingFile(path, why);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    // Binary: the line reader sees CR LF as bytes, as on every other system.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

bool readFileInPieces(const std::string& path, std::int64_t limit,
                      const std::function<bool(std::size_t size, const FileBytesReader& next)>& use, FileNotRead* why)
{
    const auto notRead = [why](UnreadFile what, std::string reason = {}) {
        if (why) *why = {what, std::move(reason)};
        return false;
    };
    const HANDLE handle = openExistingFile(path, why);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(handle, &size) != 0;
    if (!sized || size.QuadPart <= 0 || size.QuadPart > limit) {
        const std::string reason = lastSystemErrorText();
        CloseHandle(handle);
        if (!sized) return notRead(UnreadFile::failed, reason);
        return notRead(size.QuadPart > limit ? UnreadFile::tooLong : UnreadFile::empty);
    }
    std::size_t left = static_cast<std::size_t>(size.QuadPart);
    const auto next = [handle, &left](std::uint8_t* to, std::size_t count) {
        count = std::min(count, left);
        std::size_t done = 0;
        while (done < count) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
            DWORD read = 0;
            if (!ReadFile(handle, to + done, chunk, &read, nullptr) || read == 0) break;
            done += read;
        }
        left -= done;
        return done;
    };
    // Closed also when use throws (no memory for the pixels, say).
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } const closer{handle};
    return use(static_cast<std::size_t>(size.QuadPart), next);
}

FileWrite writeFileInPieces(const std::string& path, const std::function<bool(const FilePieceSink&)>& make)
{
    const std::wstring wide = widen(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {false, lastSystemErrorText()};
    return fillNewFile(handle, wide, make);
}

FileWrite writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeFileInPieces(path, onePiece(bytes));
}

namespace {

// A new file of a free name beside path, with the bytes, as mkstemp would choose one; empty with
// the reason when it cannot be made (nothing is left then).
std::wstring temporaryWith(const std::wstring& target, const std::vector<std::uint8_t>& bytes, std::string& reason)
{
    const unsigned seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[16];
        swprintf(suffix, 16, L".%06X", (seed + attempt * 40503u) & 0xFFFFFF);
        const std::wstring temporary = target + suffix;
        const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            reason = lastSystemErrorText();
            return L"";
        }
        const FileWrite written = fillNewFile(handle, temporary, onePiece(bytes));
        reason = written.reason;
        return written ? temporary : L"";
    }
    reason = systemErrorText(ERROR_FILE_EXISTS);
    return L"";
}

}  // namespace

FileWrite replaceFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::wstring target = widen(path);
    std::string reason;
    const std::wstring temporary = temporaryWith(target, bytes, reason);
    if (temporary.empty()) return {false, reason};
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return {true};
    reason = lastSystemErrorText();
    DeleteFileW(temporary.c_str());
    return {false, reason};
}

NewFile writeNewFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason)
{
    const std::wstring target = widen(path);
    std::string why;
    const std::wstring temporary = temporaryWith(target, bytes, why);
    if (!temporary.empty()) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when anything has the name.
        if (MoveFileExW(temporary.c_str(), target.c_str(), 0)) return NewFile::written;
        why = lastSystemErrorText();
        DeleteFileW(temporary.c_str());
        if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return NewFile::nameTaken;
    }
    if (reason) *reason = why;
    return NewFile::failed;
}
