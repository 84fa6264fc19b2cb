#pragma once
#include <cstddef>
#include <string>

#include "platform/file_io.h"

// A text file read as bytes, one line at a time; closed when the value goes or by CloseTextFile.
struct TextFile {
    TextFile() = default;
    explicit TextFile(int fd) : fd(fd) {}
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    ~TextFile();

    explicit operator bool() const { return fd >= 0; }

    int fd = -1;         // -1: names no file
    bool ended = false;  // end of file or a failed read
    std::string failure; // a failed read: the system's words for it
    unsigned char buffer[4096];
    std::size_t length = 0;
    std::size_t next = 0;
};

// Opens an existing file that is not a folder for reading; a closed TextFile on failure, and
// then *why says which when given.
TextFile OpenTextFile(const std::string& path, FileNotRead* why = nullptr);

// The next line: the bytes up to a CR, LF, zero byte or the end of the file (CR LF counts as
// one line end). A failed read counts as the end of the file, and says why in `failure`; past
// the end every line is empty.
std::string ReadTextLine(TextFile& file);

void CloseTextFile(TextFile& file);
