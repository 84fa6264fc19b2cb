/*
 * Reads a whole file into one buffer sized before the read; a failed or short read gives back an
 * empty one.
 */
#include "platform/file_io.h"

PixelVector<std::uint8_t> readWholeFile(const std::string& path, std::int64_t limit)
{
    PixelVector<std::uint8_t> bytes;
    const bool read = readFileInPieces(path, limit, [&bytes](std::size_t size, const FileBytesReader& next) {
        bytes.resize(size);  // left unwritten until read
        return next(bytes.data(), size) == size;
    });
    if (!read) bytes.clear();
    return bytes;
}
