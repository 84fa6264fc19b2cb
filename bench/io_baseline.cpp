// The floor for one batch run: read the five input files of a job and write twelve files of the
// size of its output tiles into a new folder, and nothing else. With --sizes, only the bare
// write of files of the sizes given (named 0, 1, ...) into a new folder, one write each: the
// floor of any job whose output sizes are known.
// Usage: io_baseline JOBFOLDER OUTFOLDER W H      io_baseline --sizes OUTFOLDER SIZE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& name, const std::vector<char>& bytes)
{
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && close(fd) == 0;
}

int writeSizes(int argc, char** argv)
{
    const std::string out = argv[2];
    if (mkdir(out.c_str(), 0777) != 0) return 1;
    std::vector<char> bytes;
    for (int n = 3; n < argc; ++n) {
        bytes.assign(static_cast<std::size_t>(std::atoll(argv[n])), 1);
        if (!writeFile(out + "/" + std::to_string(n - 3), bytes)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--sizes") return writeSizes(argc, argv);
    if (argc != 5) {
        std::fputs("usage: io_baseline JOBFOLDER OUTFOLDER W H | --sizes OUTFOLDER SIZE...\n", stderr);
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    const long w = std::atol(argv[3]), h = std::atol(argv[4]);
    std::vector<char> bytes;
    for (const char* name : {"a.bmp", "b.bmp", "mask0.bmp", "mask1.bmp", "mask2.bmp"}) {
        const int fd = open((in + "/" + name).c_str(), O_RDONLY);
        if (fd < 0) continue;  // square jobs have no mask 2
        struct stat st {};
        fstat(fd, &st);
        bytes.resize(static_cast<std::size_t>(st.st_size));
        if (read(fd, bytes.data(), bytes.size()) < 0) return 1;
        close(fd);
    }
    if (mkdir(out.c_str(), 0777) != 0) return 1;
    const std::vector<char> tile(static_cast<std::size_t>(54 + (w * 3 + 3) / 4 * 4 * h), 1);
    for (int n = 0; n < 12; ++n) {
        const std::string name = out + "/" + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
        if (!writeFile(name, tile)) return 1;
    }
    return 0;
}
