#include "platform/file_stamp.h"

#include <windows.h>

#include "platform/utf16.h"

namespace {

std::int64_t nanoseconds(FILETIME t)
{
    return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) * 100;
}

}  // namespace

FileStamp StampFile(const std::string& path)
{
    // One query by name and no handle: the preview stamps every watched file 20 times a second,
    // and opening each one for its file index cost the idle preview five times as much CPU under
    // Wine. A save by rename or by delete and write gives the file a new write time, and a new
    // file its own creation time (the "changed" field here); the identity fields stay 0.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return {};
    const std::int64_t size = (std::int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return {true, size, nanoseconds(data.ftLastWriteTime), nanoseconds(data.ftCreationTime), 0, 0};
}
