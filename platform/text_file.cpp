#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace {

struct OpenFile {
    int fd = -1;
    bool ended = false;  // end of file or a failed read
    unsigned char buffer[4096];
    std::size_t length = 0;
    std::size_t next = 0;
};

struct TextFiles {
    std::map<TextFile, OpenFile> open;
    TextFile lastHandle = 0;
};

TextFiles& files()
{
    static TextFiles state;
    return state;
}

// The next byte, or -1 at the end of the file or after a failed read.
int nextByte(OpenFile& file)
{
    if (file.next == file.length) {
        if (file.ended) return -1;
        ssize_t n;
        do n = read(file.fd, file.buffer, sizeof file.buffer);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            file.ended = true;
            return -1;
        }
        file.length = static_cast<std::size_t>(n);
        file.next = 0;
    }
    return file.buffer[file.next++];
}

int peekByte(OpenFile& file)
{
    const int byte = nextByte(file);
    if (byte >= 0) --file.next;
    return byte;
}

}  // namespace

TextFile OpenTextFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return 0;
    }
    const TextFile handle = ++files().lastHandle;
    files().open[handle].fd = fd;
    return handle;
}

std::string ReadTextLine(TextFile handle)
{
    const auto found = files().open.find(handle);
    if (found == files().open.end()) return {};
    OpenFile& file = found->second;
    std::string line;
    for (;;) {
        const int byte = nextByte(file);
        if (byte < 0 || byte == '\n' || byte == '\0') return line;
        if (byte == '\r') {
            if (peekByte(file) == '\n') nextByte(file);
            return line;
        }
        line.push_back(static_cast<char>(byte));
    }
}

void CloseTextFile(TextFile handle)
{
    const auto found = files().open.find(handle);
    if (found == files().open.end()) return;
    close(found->second.fd);
    files().open.erase(found);
}

void CloseAllTextFiles()
{
    for (auto& [handle, file] : files().open) close(file.fd);
    files().open.clear();
}
