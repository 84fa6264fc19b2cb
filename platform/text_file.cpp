/*
 * Cuts a file into lines, reading it through a fixed buffer. ReadTextLine takes its bytes from
 * nextByte, which refills the buffer once next reaches length. After the end, a failed read or a
 * close, ended stays set and no further read is tried.
 */
#include "platform/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/file_io.h"

namespace {

// The next byte, or -1 at the end of the file or after a failed read.
int nextByte(TextFile& file)
{
    if (file.next == file.length) {
        if (file.ended || file.fd < 0) return -1;
        ssize_t n;
        do n = read(file.fd, file.buffer, sizeof file.buffer);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            // read() sets errno on every platform, the Windows C library's included.
            if (n < 0) file.failure = std::generic_category().message(errno);
            file.ended = true;
            return -1;
        }
        file.length = static_cast<std::size_t>(n);
        file.next = 0;
    }
    return file.buffer[file.next++];
}

int peekByte(TextFile& file)
{
    const int byte = nextByte(file);
    // Stepping back works even after a refill: next is then 1 and returns to 0.
    if (byte >= 0) --file.next;
    return byte;
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept
{
    *this = std::move(other);
}

TextFile& TextFile::operator=(TextFile&& other) noexcept
{
    if (this == &other) return *this;
    // Closes the file held so far, whose descriptor the next line overwrites.
    CloseTextFile(*this);
    fd = std::exchange(other.fd, -1);
    ended = other.ended;
    failure = std::move(other.failure);
    length = std::exchange(other.length, 0);
    next = std::exchange(other.next, 0);
    // Only the unread bytes move, at their old offsets: with next 10 and length 50, bytes 10 to
    // 49.
    std::copy(other.buffer + next, other.buffer + length, buffer + next);
    return *this;
}

TextFile::~TextFile()
{
    CloseTextFile(*this);
}

TextFile OpenTextFile(const std::string& path, FileNotRead* why)
{
    return TextFile{OpenForReading(path, why)};
}

std::string ReadTextLine(TextFile& file)
{
    std::string line;
    for (;;) {
        const int byte = nextByte(file);
        if (byte < 0 || byte == '\n' || byte == '\0') return line;
        if (byte == '\r') {
            // The peek may refill the buffer, so a CR LF split between two reads still ends one
            // line.
            if (peekByte(file) == '\n') nextByte(file);
            return line;
        }
        line.push_back(static_cast<char>(byte));
    }
}

void CloseTextFile(TextFile& file)
{
    if (file.fd >= 0) close(file.fd);
    // With -1 here a second call, such as the destructor's, closes nothing.
    file.fd = -1;
    file.length = file.next = 0;
    file.ended = true;
}
