#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixel_memory.h"

// Whole files in and out, and the descriptor a text file is read through. Paths are UTF-8 and go
// to the file system unchanged.

// Process-wide state (Linux): while any write is under way the file-size signal (SIGXFSZ) is
// ignored, so that a write past the file-size limit fails instead of ending the process. The
// signal's disposition belongs to the process: a count of the writes under way and the
// disposition from before the first are all that is kept.

// Why a file was not handed on for reading, as opening it found: nothing there (a path through
// a plain file included), a folder, not a plain file, empty, longer than the limit; else
// `failed`, with the system's words.
enum class UnreadFile { missing, folder, notAPlainFile, empty, tooLong, failed };
struct FileNotRead {
    UnreadFile what = UnreadFile::failed;
    std::string reason{};  // failed: "Permission denied"
};

// Opens an existing file that is not a folder for reading; a descriptor for read and close, or
// -1 on failure, and then *why says which when given.
int OpenForReading(const std::string& path, FileNotRead* why = nullptr);

// The whole file in memory, or empty when it cannot be read, is not a plain file, is empty or
// is longer than limit bytes, and then *why says which when given. In pixel memory: image
// files are as big as their pixels.
PixelVector<std::uint8_t> readWholeFile(const std::string& path, std::int64_t limit, FileNotRead* why = nullptr);

// Reads the file's next bytes into `to`: all `count` of them, fewer only at its end or when a
// read fails; gives how many.
using FileBytesReader = std::function<std::size_t(std::uint8_t* to, std::size_t count)>;

// Opens a plain file of 1 to limit bytes and hands `use` its size and a reader of its bytes from
// the start, for reading it a piece at a time without holding it whole; the file is closed
// after. False when it cannot be opened, is not a plain file, is empty or is longer than limit,
// and then *why says which when given; else what `use` gives. The size is the file's when
// opened: a reader comes up short on a file cut meanwhile, and never reads past that size on
// one that grew.
bool readFileInPieces(const std::string& path, std::int64_t limit,
                      const std::function<bool(std::size_t size, const FileBytesReader& next)>& use,
                      FileNotRead* why = nullptr);

// How a write ended: the file written whole, or not, with the system's words for the step that
// failed ("No space left on device", "Permission denied"), read at the call that failed. The
// reason is empty when the write was given up by its own maker (writeFileInPieces).
struct FileWrite {
    bool written = false;
    std::string reason{};
    explicit operator bool() const { return written; }
};

// Writes the bytes to path, replacing a file of that name; not written when the open, any write
// or the close fails, a write past the process's file-size limit included (it does not end the
// process). A failed write leaves no file of that name.
FileWrite writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Like writeFileBytes, but through a temporary file beside path that is renamed over it at the
// end: a failure leaves a file of that name as it was, and no temporary behind.
FileWrite replaceFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes the bytes to a new file at path, never replacing anything there: through a temporary
// file beside it that is moved to the name only if the name is free, in one step of the file
// system, so that the name holds the whole file or nothing. nameTaken when something of that
// name exists (also one made meanwhile); failed when anything else fails. Either way nothing
// of the write is left behind. With `failed`, *reason (when given) has the system's words.
enum class NewFile { written, nameTaken, failed };
NewFile writeNewFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason = nullptr);

// Takes the next piece of a file being written; false when it could not be written.
using FilePieceSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

// Writes path, replacing a file of that name, from pieces: make is called once and hands the
// pieces to its sink in order, or gives false to give up. Not written when the open, make, any
// write or the close fails, a write past the file-size limit included; then, or when make throws
// (the exception goes on to the caller), no file of that name is left.
FileWrite writeFileInPieces(const std::string& path, const std::function<bool(const FilePieceSink&)>& make);
