#include "platform/file_io.h"

PixelVector<std::uint8_t> readWholeFile(const std::string& path, std::int64_t limit, FileNotRead* why)
{
    PixelVector<std::uint8_t> bytes;
    const bool read = readFileInPieces(path, limit, [&bytes, why](std::size_t size, const FileBytesReader& next) {
        bytes.resize(size);  // left unwritten until read
        if (next(bytes.data(), size) == size) return true;
        // Shorter now than when it was opened.
        if (why) *why = {UnreadFile::failed, "cut short while it was read"};
        return false;
    }, why);
    if (!read) bytes.clear();
    return bytes;
}
