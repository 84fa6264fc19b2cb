#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#endif

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <new>
#include <set>

#include "platform/file_io.h"
#include "platform/system_error.h"
#include "platform/text_file.h"
#include "platform/work_threads.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kPiece(4000, 'x');

// A write that fails in the middle leaves no file of that name: not a part, and not the file
// it replaced.
TEST(FileIo, AFailedWriteLeavesNoFile)
{
    const struct {
        const char* name;
        std::function<bool(const FilePieceSink&)> make;
        bool throws;
    } cases[] = {
        {"make gives up after a piece", [](const FilePieceSink& put) { return put(kPiece.data(), kPiece.size()) && false; }, false},
        {"make throws after a piece", [](const FilePieceSink& put) -> bool {
             if (put(kPiece.data(), kPiece.size())) throw std::bad_alloc();
             return true;
         }, true},
    };
    for (const auto& c : cases) {
        for (const bool existing : {false, true}) {
            fixtures::TempDir dir;
            if (existing) fixtures::writeFile("tile.bmp", "earlier");
            bool threw = false;
            try {
                EXPECT_FALSE(writeFileInPieces("tile.bmp", c.make)) << c.name;
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            EXPECT_EQ(threw, c.throws) << c.name;
            EXPECT_FALSE(fs::exists("tile.bmp")) << c.name << (existing ? ", over a file" : "");
            EXPECT_TRUE(fs::is_empty(".")) << c.name;
        }
    }
}

// A write that cannot start says why in the system's words: a file where a folder should be
// (refused to root too), and a folder where the file should be.
TEST(FileIo, AFailedWriteSaysWhy)
{
    fixtures::TempDir dir;
    fixtures::writeFile("plain", "a file, not a folder");
    fs::create_directory("folder");
#ifdef _WIN32
    const std::string underAFile = systemErrorText(3), onAFolder = systemErrorText(5);  // path not found, access denied
#else
    const std::string underAFile = systemErrorText(ENOTDIR), onAFolder = systemErrorText(EISDIR);
#endif
    const std::pair<const char*, std::string> cases[] = {{"plain/tile.bmp", underAFile}, {"folder", onAFolder}};
    for (const auto& [path, reason] : cases) {
        const FileWrite written = writeFileBytes(path, kPiece);
        EXPECT_FALSE(written) << path;
        EXPECT_EQ(written.reason, reason) << path;
        const FileWrite replaced = replaceFileBytes(path, kPiece);
        EXPECT_FALSE(replaced) << path;
        EXPECT_FALSE(replaced.reason.empty()) << path;
    }
    EXPECT_EQ(writeFileInPieces("given-up", [](const FilePieceSink&) { return false; }).reason, "") << "make gave up itself";
    EXPECT_EQ(fixtures::readFile("plain"), "a file, not a folder");
}

#ifndef _WIN32
// A read that fails in the middle of a text file ends it, and says why in the system's words
// (a folder's descriptor stands in for a disk that fails: open takes it, read refuses it).
TEST(FileIo, ATextFileReadThatFailsSaysWhy)
{
    fixtures::TempDir dir;
    TextFile file{open(".", O_RDONLY | O_CLOEXEC)};
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadTextLine(file), "");
    EXPECT_TRUE(file.ended);
    EXPECT_EQ(file.failure, systemErrorText(EISDIR));
    FileNotRead why;
    EXPECT_FALSE(OpenTextFile(".", &why)) << "a folder is not opened as a text file";
    EXPECT_EQ(why.what, UnreadFile::folder);
}
#endif

#ifndef _WIN32
// Past the file-size limit, on one thread or several at once: each write fails instead of ending
// the process, says why in the system's words, leaves no file, and afterwards the signal is
// back to what it was.
TEST(FileIoDeathTest, AFileSizeLimitFailsTheWriteAndLeavesNoFile)
{
    fixtures::TempDir dir;
    const auto writeWithLimit = [] {
        const rlimit limit{6000, 6000};  // the second piece of each file goes past it
        setrlimit(RLIMIT_FSIZE, &limit);
        std::atomic<bool> allFailed = true;
        runInParallel(8, 4, [&allFailed](std::size_t n) {
            const FileWrite written = writeFileInPieces("file" + std::to_string(n), [](const FilePieceSink& put) {
                return put(kPiece.data(), kPiece.size()) && put(kPiece.data(), kPiece.size());
            });
            if (written || written.reason != systemErrorText(EFBIG)) allFailed = false;
        });
        struct sigaction now {};
        sigaction(SIGXFSZ, nullptr, &now);
        std::exit(allFailed && fs::is_empty(".") && now.sa_handler == SIG_DFL ? 0 : 1);
    };
    EXPECT_EXIT(writeWithLimit(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty("."));
}
#else
TEST(FileIoDeathTest, AFileSizeLimitFailsTheWriteAndLeavesNoFile)
{
    GTEST_SKIP() << "file-size limits (setrlimit) are Linux only";
}
#endif

// A new file is written whole under a free name; a name taken by a file or a folder is left as
// it was, a missing folder fails; no temporary file stays behind in any case.
TEST(FileIo, ANewFileNeverReplacesAnything)
{
    fixtures::TempDir dir;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    EXPECT_EQ(writeNewFileBytes("new.txt", bytes), NewFile::written);
    EXPECT_EQ(fixtures::readFile("new.txt"), "new");
    EXPECT_EQ(writeNewFileBytes("new.txt", {'x'}), NewFile::nameTaken);
    EXPECT_EQ(fixtures::readFile("new.txt"), "new");
    fs::create_directory("folder");
    EXPECT_EQ(writeNewFileBytes("folder", bytes), NewFile::nameTaken);
    EXPECT_TRUE(fs::is_empty("folder"));
    EXPECT_EQ(writeNewFileBytes("missing/new.txt", bytes), NewFile::failed);
    EXPECT_EQ(writeNewFileBytes("empty.txt", {}), NewFile::written);
    EXPECT_EQ(fs::file_size("empty.txt"), 0u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"new.txt", "folder", "empty.txt"}));
}

}  // namespace

namespace {

// A file read in pieces gives its bytes in order and its size when opened: pieces of any size,
// the last one short; a file that grows meanwhile is read to that size only. Nothing is handed
// over for a file that is missing, a folder, empty or over the limit.
TEST(FileIo, AFileReadInPiecesGivesItsBytesUpToItsSize)
{
    fixtures::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
    fixtures::writeFile("file.bin", bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{999}, std::size_t{4096}, std::size_t{20000}}) {
        std::string read;
        std::size_t told = 0;
        const bool used = readFileInPieces("file.bin", 10000, [&](std::size_t size, const FileBytesReader& next) {
            told = size;
            fixtures::writeFile("file.bin", bytes + "grown meanwhile");
            std::vector<std::uint8_t> buffer(piece);
            for (std::size_t n; (n = next(buffer.data(), piece)) > 0;) {
                read.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
                EXPECT_TRUE(n == piece || read.size() == bytes.size()) << "a short piece before the end, pieces of " << piece;
            }
            return true;
        });
        EXPECT_TRUE(used);
        EXPECT_EQ(told, bytes.size());
        EXPECT_EQ(read, bytes) << "pieces of " << piece;
        fixtures::writeFile("file.bin", bytes);
    }
    EXPECT_FALSE(readFileInPieces("file.bin", 10000, [](std::size_t, const FileBytesReader&) { return false; }))
        << "what use gives";
    fixtures::writeFile("empty.bin", "");
    fs::create_directory("folder");
    const struct {
        const char* path;
        std::int64_t limit;
    } refused[] = {{"missing.bin", 100}, {"folder", 100}, {"empty.bin", 100}, {"file.bin", 9999}};
    for (const auto& r : refused) {
        bool called = false;
        EXPECT_FALSE(readFileInPieces(r.path, r.limit, [&](std::size_t, const FileBytesReader&) { return called = true; })) << r.path;
        EXPECT_FALSE(called) << r.path;
    }
}

}  // namespace
