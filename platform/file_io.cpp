#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/result.h"
#include "platform/system_error.h"

namespace {

// While it lives, a write past the file-size limit fails with EFBIG instead of ending the
// process by SIGXFSZ, so the caller can report it and take back what it wrote. The disposition
// belongs to the process: with files written on several threads, the first to start sets it
// and the last to end puts back what was there before.
struct FileSizeSignalIgnored {
    static std::mutex& lock()
    {
        static std::mutex* const shared = new std::mutex;  // never destroyed
        return *shared;
    }
    static inline int holders = 0;
    static inline struct sigaction before {};
    FileSizeSignalIgnored()
    {
        const std::lock_guard<std::mutex> locked(lock());
        if (holders++ > 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &before);
    }
    ~FileSizeSignalIgnored()
    {
        const std::lock_guard<std::mutex> locked(lock());
        if (--holders == 0) sigaction(SIGXFSZ, &before, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

}  // namespace

namespace {

// Why open failed, from its errno.
FileNotRead notOpened(int error)
{
    // A path through a plain file names nothing, as a missing one does.
    if (error == ENOENT || error == ENOTDIR) return {UnreadFile::missing};
    return {UnreadFile::failed, systemErrorText(error)};
}

}  // namespace

int OpenForReading(const std::string& path, FileNotRead* why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = notOpened(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        if (why) *why = S_ISDIR(info.st_mode) ? FileNotRead{UnreadFile::folder} : FileNotRead{UnreadFile::failed, lastSystemErrorText()};
        close(fd);
        return -1;
    }
    return fd;
}

bool readFileInPieces(const std::string& path, std::int64_t limit,
                      const std::function<bool(std::size_t size, const FileBytesReader& next)>& use, FileNotRead* why)
{
    const auto notRead = [why](UnreadFile what, std::string reason = {}) {
        if (why) *why = {what, std::move(reason)};
        return false;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = notOpened(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > limit) {
        const std::string reason = lastSystemErrorText();
        close(fd);
        if (S_ISDIR(info.st_mode)) return notRead(UnreadFile::folder);
        if (!S_ISREG(info.st_mode)) return notRead(UnreadFile::notAPlainFile);
        if (info.st_size == 0) return notRead(UnreadFile::empty);
        if (info.st_size > limit) return notRead(UnreadFile::tooLong);
        return notRead(UnreadFile::failed, reason);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    std::size_t left = size;
    const auto next = [fd, &left](std::uint8_t* to, std::size_t count) {
        count = std::min(count, left);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = read(fd, to + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        left -= done;
        return done;
    };
    // Closed also when use throws (no memory for the pixels, say).
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } const closer{fd};
    return use(size, next);
}

FileWrite writeFileInPieces(const std::string& path, const std::function<bool(const FilePieceSink&)>& make)
{
    const FileSizeSignalIgnored oversizeWritesFail;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {false, lastSystemErrorText()};
    std::string reason;
    const auto writeAll = [fd, &reason](const std::uint8_t* bytes, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = write(fd, bytes + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of nothing at all: the disk took no more.
                reason = n < 0 ? lastSystemErrorText() : systemErrorText(ENOSPC);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    // A file cut short is never left under its name, also when make throws.
    struct Unfinished {
        int fd;
        const std::string& path;
        bool kept = false;
        ~Unfinished()
        {
            if (fd >= 0) close(fd);
            if (!kept) unlink(path.c_str());
        }
    } file{fd, path};
    const bool made = make(writeAll);
    const bool closed = close(std::exchange(file.fd, -1)) == 0;
    if (!closed && reason.empty()) reason = lastSystemErrorText();
    file.kept = made && closed;
    if (file.kept) return {true};
    return {false, reason};
}

FileWrite writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeFileInPieces(path, [&bytes](const FilePieceSink& put) { return put(bytes.data(), bytes.size()); });
}

namespace {

// A new file of a free name beside path, with the bytes and the mode a newly created file would
// have; nothing when it cannot be made (nothing is left then), with why.
Result<std::string> temporaryWith(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return Failure{lastSystemErrorText()};
    // mkstemp makes the file private.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    const FileWrite written = writeFileBytes(temporary, bytes);
    if (written) return temporary;
    unlink(temporary.c_str());
    return Failure{written.reason};
}

}  // namespace

FileWrite replaceFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const Result<std::string> temporary = temporaryWith(path, bytes);
    if (!temporary) return {false, temporary.error};
    if (std::rename(temporary->c_str(), path.c_str()) == 0) return {true};
    const std::string reason = lastSystemErrorText();
    unlink(temporary->c_str());
    return {false, reason};
}

NewFile writeNewFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason)
{
    const auto failed = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return NewFile::failed;
    };
    const Result<std::string> made = temporaryWith(path, bytes);
    if (!made) return failed(made.error);
    const std::string& temporary = *made;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return NewFile::written;
    int error = errno;
    // A file system without the no-replace rename: a second link, which never replaces either.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            return NewFile::written;
        }
        error = errno;
    }
    unlink(temporary.c_str());
    return error == EEXIST ? NewFile::nameTaken : failed(systemErrorText(error));
}
