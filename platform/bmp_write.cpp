#include "platform/bmp_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/pixel_format.h"

namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// The file for a width x height image; rgbAt(x, y) gives a pixel as 0x00RRGGBB.
template <typename RgbAt>
std::vector<std::uint8_t> encode(int width, int height, RgbAt rgbAt)
{
    constexpr std::size_t kHeaders = 14 + 40;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t dataBytes = rowBytes * height;
    std::vector<std::uint8_t> out(kHeaders + dataBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(out.size()));
    put32(out, 10, kHeaders);
    put32(out, 14, 40);
    put32(out, 18, static_cast<std::uint32_t>(width));
    put32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(out, 26, 1);                                    // planes
    put16(out, 28, 24);                                   // bits per pixel
    put32(out, 34, static_cast<std::uint32_t>(dataBytes));  // compression 0 stays 0
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + kHeaders + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = rgbAt(x, y);
            row[3 * x] = p & 0xFF;  // blue
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
    }
    return out;
}

// While it lives, a write past the file-size limit fails with EFBIG instead of ending the
// process by SIGXFSZ, so the caller can report it and take back what it wrote.
struct FileSizeSignalIgnored {
    struct sigaction before {};
    FileSizeSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &before);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &before, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const Picture& picture)
{
    return encode(picture.width, picture.height, [&](int x, int y) { return pixelFromColour(picture.at(x, y)); });
}

std::vector<std::uint8_t> encodeBmp24(int width, int height, const std::uint32_t* rows)
{
    return encode(width, height, [&](int x, int y) { return rows[static_cast<std::size_t>(y) * width + x]; });
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const FileSizeSignalIgnored oversizeWritesFail;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return close(fd) == 0;
}

bool replaceFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; give it the mode a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    if (writeFileBytes(temporary, bytes) && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}
