#include "platform/file_stamp.h"

#include <windows.h>

#include "platform/utf16.h"

namespace {

std::int64_t nanoseconds(LARGE_INTEGER hundredNanoseconds)
{
    return hundredNanoseconds.QuadPart * 100;
}

std::int64_t nanoseconds(FILETIME t)
{
    LARGE_INTEGER value;
    value.LowPart = t.dwLowDateTime;
    value.HighPart = static_cast<LONG>(t.dwHighDateTime);
    return nanoseconds(value);
}

}  // namespace

FileStamp StampFile(const std::string& path)
{
    const std::wstring wide = widen(path);
    // No data access, and every sharing allowed: the stamp never stands in the way of a save.
    const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Some files cannot be opened at all while another program writes them; they still exist.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return {};
        const std::int64_t size = (std::int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        return {true, size, nanoseconds(data.ftLastWriteTime), 0, 0, 0};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    const bool changed = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
    CloseHandle(handle);
    if (!known) return {};
    const std::int64_t size = (std::int64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return {true, size, nanoseconds(info.ftLastWriteTime), changed ? nanoseconds(basic.ChangeTime) : 0,
            info.dwVolumeSerialNumber, index};
}
