#include <gtest/gtest.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

#include "app/driver.h"
#include "export/output_folder.h"
#include "export/save_tiles.h"
#include "image/bmp_write.h"
#include "image/png_write.h"
#include "platform/folders.h"
#include "platform/system_error.h"
#include "image/sprites.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;
using fixtures::TempDir;

LoadedJob buildJob(int W, int H, std::int32_t isometric, const std::string& outputName = "grass")
{
    const Picture mask = makePicture(W, H, [](int x, int y) { return (x + y) % 3 ? greenKey : redKey; });
    return fixtures::loadTileJob({.tileA = synth_pictures::tileA(W, H), .tileB = synth_pictures::tileB(W, H),
                                  .masks = {mask, mask, mask}, .isometric = isometric, .outputName = outputName});
}

// Every entry below the current directory, folders with a trailing "/".
std::set<std::string> tree()
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        entries.insert(entry.path().lexically_relative(".").generic_string() + (entry.is_directory() ? "/" : ""));
    return entries;
}

std::set<std::string> twelveFilesIn(const std::string& folder)
{
    std::set<std::string> entries{folder + "/"};
    for (int n = 0; n < 12; ++n) entries.insert(folder + "/" + (n < 10 ? "0" : "") + std::to_string(n) + ".bmp");
    return entries;
}

std::string lastMessage()
{
    const auto& messages = scripted::messages();
    return messages.empty() ? "" : messages.back().title + ": " + messages.back().text;
}

TEST(Export, FolderSuffixes)
{
    const std::pair<int, const char*> cases[] = {{1, ""}, {2, "-02"}, {9, "-09"}, {10, "-10"}, {99, "-99"}};
    for (const auto& [counter, suffix] : cases) EXPECT_EQ(folderSuffix(counter), suffix);
}

TEST(Export, FolderSearch)
{
    const struct {
        const char* name;
        std::vector<std::string> before;  // folders end with "/", others are plain files
        std::string outputName;
        const char* created;  // nullptr: the error message and nothing new on disk
        bool createParents = false;  // a TOML job's rule
        const char* cause = "";      // what stood in the way, for the title and the batch command
    } cases[] = {
        {"no folder", {}, "grass", "grass"},
        {"grass and grass-02", {"grass/", "grass-02/"}, "grass", "grass-03"},
        {"a gap is used first", {"grass/", "grass-03/"}, "grass", "grass-02"},
        {"after -09 comes -10", {"grass/", "grass-02/", "grass-03/", "grass-04/", "grass-05/", "grass-06/",
                                 "grass-07/", "grass-08/", "grass-09/"}, "grass", "grass-10"},
        {"a plain file stops the search", {"grass"}, "grass", nullptr, false, "'grass' is a file, not a folder"},
        {"a plain file after two folders", {"grass/", "grass-02/", "grass-03"}, "grass", nullptr, false, "'grass-03' is a file, not a folder"},
        {"a missing parent is not made", {}, "out/grass", nullptr, false, "the folder 'out' does not exist"},
        {"a parent that is a file", {"out"}, "out/grass", nullptr, false, "'out' is a file, not a folder"},
        {"an empty name is the current directory", {}, "", "-02"},
        {"a name ending in a separator", {"out/"}, "out/", "out/-02"},
        {"a folder inside a folder", {"out/", "out/grass/"}, "out/grass", "out/grass-02"},
        {"missing parents made", {}, "out/deep/grass", "out/deep/grass", true},
        {"missing parents made below an existing one", {"out/"}, "out/deep/grass", "out/deep/grass", true},
        {"the next folder beside made ones", {"out/deep/grass/"}, "out/deep/grass", "out/deep/grass-02", true},
        {"separators doubled", {}, "out//deep//grass", "out//deep//grass", true},
        {"a parent taken by a file", {"out"}, "out/deep/grass", nullptr, true, "'out' is a file, not a folder"},
        {"a parent's parent taken by a file", {"out"}, "out/deep/er/grass", nullptr, true, "'out' is a file, not a folder"},
        {"no parent to make", {"grass/"}, "grass", "grass-02", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const std::string& entry : c.before) {
            if (entry.back() == '/')
                fs::create_directories(entry);
            else
                fixtures::writeFile(entry, "not a folder");
        }
        LoadedJob shown = buildJob(3, 3, 0, c.outputName);
        shown.job.createOutputParents = c.createParents;
        const std::set<std::string> before = tree();
        scripted::reset();
        const std::string reason = saveShownTiles(shown);
        std::set<std::string> expected = before;
        if (c.created) {
            const std::string created = fs::path(c.created).lexically_normal().generic_string();
            for (fs::path parent = fs::path(created).parent_path(); !parent.empty(); parent = parent.parent_path())
                expected.insert(parent.generic_string() + "/");
            expected.merge(twelveFilesIn(created));
            EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + fixtures::shownFolder(dir.path, c.created)) << c.name;
            EXPECT_EQ(reason, "") << c.name;
        } else {
            EXPECT_EQ(lastMessage(), "error: file- or directory-error while saving.\r\nnothing saved.") << c.name;
            EXPECT_EQ(reason, std::string("file- or directory-error while saving.\r\nnothing saved.\r\n") + c.cause) << c.name;
        }
        EXPECT_EQ(tree(), expected) << c.name;
    }
}

TEST(Export, ThreeInARowThenAllTaken)
{
    TempDir dir;
    const LoadedJob shown = buildJob(3, 3, 0);
    scripted::reset();
    for (const char* folder : {"grass", "grass-02", "grass-03"}) {
        saveShownTiles(shown);
        EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + fixtures::shownFolder(dir.path, folder));
    }
    for (int n = 4; n <= 99; ++n) fs::create_directory(std::string("grass-") + (n < 10 ? "0" : "") + std::to_string(n));
    const std::set<std::string> before = tree();
    EXPECT_EQ(saveShownTiles(shown), "file- or directory-error while saving.\r\nnothing saved.\r\n"
                                     "'grass' and 'grass-02' to 'grass-99' are all taken");
    EXPECT_EQ(lastMessage(), "error: file- or directory-error while saving.\r\nnothing saved.");
    EXPECT_EQ(tree(), before);
}

TEST(Export, AbsoluteNameShowsTheFoldersRealPath)
{
    TempDir dir;
    fs::create_directory("real");
    std::error_code linked;
    fs::create_directory_symlink(dir.path + "/real", "link", linked);
    if (linked) GTEST_SKIP() << "no folder links here: " << linked.message();
    const LoadedJob shown = buildJob(3, 3, 0, dir.path + "/link/grass");
    scripted::reset();
    saveShownTiles(shown);
    EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + fixtures::shownFolder(dir.path, "real") + "grass" + kPathSeparator);
    EXPECT_TRUE(fs::is_regular_file("real/grass/11.bmp"));
}

TEST(Export, FilesHoldTheTilesTopRowFirst)
{
    for (const auto& [W, H, isometric] : {std::tuple{5, 5, 0}, std::tuple{6, 4, 1}, std::tuple{7, 3, 1}}) {
        TempDir dir;
        const LoadedJob shown = buildJob(W, H, isometric);
        const auto folder = saveTiles(shown);
        ASSERT_TRUE(folder);
        for (std::size_t n = 0; n < 12; ++n) {
            const std::string path = "grass/" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".bmp";
            const Picture tile = SpritePicture(shown.cells[n]);
            const std::vector<std::uint8_t> expected = encodeBmp24(tile);
            EXPECT_EQ(fixtures::readFile(path), std::string(expected.begin(), expected.end())) << path;
            EXPECT_TRUE(samePicture(tile, SpritePicture(*LoadSpriteImage(path)), "read-back")) << path;
        }
    }
}

// Two jobs side by side, on one thread and on fifteen, each loading, composing and writing with
// the pixel pages of its own threads: tiles of 300 x 300 take buffers of the sizes whose pages
// the threads decide. Each job's files are those it writes alone.
TEST(Export, JobsSideBySideOnDifferentThreadsWriteWhatEachWritesAlone)
{
    TempDir dir;
    const int W = 300;
    const Picture mask = makePicture(W, W, [](int x, int y) { return (2 * x + y * y) % 7 < 3 ? greenKey : redKey; });
    const JobSpec job = fixtures::writeTileJob(
        {.tileA = synth_pictures::tileA(W, W), .tileB = synth_pictures::tileB(W, W), .masks = {mask, mask, mask}});
    for (const ImageFormat format : {ImageFormat::bmp, ImageFormat::png}) {
        const auto write = [&job, format](int threads, const std::string& folder) {
            const Result<LoadedJob> loaded = loadJob(job, threads);
            if (!loaded) return false;
            Result<TileBands> bands = prepareTileBands(loaded->job, loaded->sources, format == ImageFormat::png);
            if (!bands) return false;
            composeSquareOnce(*bands, threads);
            return static_cast<bool>(exportFiles(folder, tileFilesInBands(*bands, format), threads));
        };
        const std::string shown = format == ImageFormat::png ? "PNG" : "BMP";
        ASSERT_TRUE(write(1, "alone-1")) << shown;
        ASSERT_TRUE(write(15, "alone-15")) << shown;
        bool wroteOne = false, wroteFifteen = false;
        std::thread one([&] { wroteOne = write(1, "beside-1"); });
        std::thread fifteen([&] { wroteFifteen = write(15, "beside-15"); });
        one.join();
        fifteen.join();
        ASSERT_TRUE(wroteOne && wroteFifteen) << shown;
        const auto expected = fixtures::folderFiles("alone-1");
        EXPECT_EQ(expected.size(), 12u) << shown;
        for (const char* folder : {"alone-15", "beside-1", "beside-15"})
            EXPECT_TRUE(fixtures::folderFiles(folder) == expected) << shown << ", " << folder;
        for (const char* folder : {"alone-1", "alone-15", "beside-1", "beside-15"}) fs::remove_all(folder);
    }
}

TEST(Export, AFailedFileRemovesWhatThisExportWrote)
{
    TempDir dir;
    const LoadedJob shown = buildJob(4, 4, 0);
    fs::create_directory("grass");
    fixtures::writeFile("grass/keep.txt", "earlier work");
    LoadedJob broken = shown;
    broken.cells[6] = Sprite{};  // tile 6 cannot be written: files 00 to 05 exist by then
    const std::set<std::string> before = tree();
    EXPECT_FALSE(saveTiles(broken));
    EXPECT_EQ(tree(), before);
    // A file after the tiles that cannot be written takes the twelve tiles with it, and so does
    // one whose bytes cannot be made.
    std::vector<ExportFile> files = *tileFiles(shown, ImageFormat::bmp);
    files.push_back(fileWithBytes("notes.txt", {'o', 'k'}));
    // With many threads the other files are written at the same time, or after the failure.
    // A file that throws as its bytes or pieces are made fails the same way, and never ends
    // the process from a helper thread.
    // The cause line says why in the system's words, or in the words of what was thrown.
#ifdef _WIN32
    const std::string noFolder = systemErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
    const std::string noFolder = systemErrorText(ENOENT);
#endif
    const std::pair<ExportFile, std::string> badFiles[] = {
        {fileWithBytes("no-folder/atlas.bmp", {}), ": " + noFolder},
        {{"atlas.bmp", [] { return std::optional<std::vector<std::uint8_t>>(); }, {}}, ""},
        {{"atlas.bmp", []() -> std::optional<std::vector<std::uint8_t>> { throw std::bad_alloc(); }, {}}, ""},
        {{"atlas.bmp", {}, [](const FilePieceSink& put) -> bool {
             if (put(reinterpret_cast<const std::uint8_t*>("BM"), 2)) throw std::runtime_error("no band buffer");
             return true;
         }}, ": no band buffer"},
        {{"atlas.png", {}, [](const FilePieceSink& put) {
             PngDeflate deflate;
             deflate.deflateCall = [](z_stream_s*, int) { return Z_STREAM_ERROR; };
             return writePng(5, 3, [](int, int count, std::uint32_t* to) { std::fill_n(to, 5 * count, 0xFF00FF00u); }, put, deflate);
         }}, ": zlib's deflate failed: stream error"},
    };
    for (const auto& [bad, reason] : badFiles) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{5}, files.size()}) {
            for (const int threads : {1, 4, 16}) {
                std::vector<ExportFile> withBad = files;
                withBad.insert(withBad.begin() + static_cast<std::ptrdiff_t>(at), bad);
                const Result<std::string> folder = exportFiles("grass", withBad, threads);
                EXPECT_FALSE(folder) << bad.name << " at " << at << ", " << threads;
                EXPECT_EQ(folder.cause, "can't write '" + WithPlatformSeparators("grass-02/" + bad.name) + "'" + reason) << bad.name << " at " << at << ", " << threads;
                EXPECT_EQ(tree(), before) << bad.name << " at " << at << ", " << threads;
            }
        }
    }
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(fixtures::readFile("grass/keep.txt"), "earlier work");
}

// Every file and folder below root: files with their bytes, folders as "name/" with none.
std::map<std::string, std::string> contents(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory())
            entries[name + "/"] = "";
        else
            entries[name] = fixtures::readFile(entry.path().string());
    }
    return entries;
}

// Earlier work in folder that a failed export must leave byte for byte: a set and a note.
void writeEarlierWork(const std::string& folder)
{
    fs::create_directories(folder + "/grass");
    for (int n = 0; n < 12; ++n) {
        const std::string number = std::to_string(n);
        fixtures::writeFile(folder + "/grass/" + number + ".bmp", "old tile " + number);
    }
    fixtures::writeFile(folder + "/notes.txt", "palette ideas");
}

// Exports into place with outputName and expects the error message, the cause that says why
// (when one is given) and place as it was.
void expectFailedExportChangesNothing(const std::string& place, const std::string& outputName, const std::string& cause = "")
{
    const LoadedJob shown = buildJob(32, 32, 0, outputName);  // 3126 bytes a file: one page each on a tmpfs
    const auto before = contents(place);
    scripted::reset();
    const std::string reason = saveShownTiles(shown);
    EXPECT_EQ(lastMessage(), "error: file- or directory-error while saving.\r\nnothing saved.");
    if (!cause.empty()) {
        EXPECT_EQ(reason, std::string(kSaveErrorMessage) + "\r\n" + cause);
    }
    EXPECT_EQ(contents(place), before);
}

#ifndef _WIN32
// Linux only: tmpfs mounts, read-only folders and file-size limits have no Windows twin here.
// A small tmpfs on path while the object lives; mounting needs root (or CAP_SYS_ADMIN).
struct Tmpfs {
    explicit Tmpfs(const std::string& where) : path(where)
    {
        fs::create_directory(path);
        mounted = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, kOptions) == 0;
    }
    ~Tmpfs()
    {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool makeReadOnly() const { return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, kOptions) == 0; }
    std::uint64_t freeBytes() const
    {
        struct statvfs disk {};
        statvfs(path.c_str(), &disk);
        return std::uint64_t{disk.f_bavail} * disk.f_bsize;
    }
    static constexpr const char* kOptions = "size=128k";
    std::string path;
    bool mounted = false;
};

TEST(ExportDiskFaults, NoSpaceLeftInTheMiddle)
{
    TempDir dir;
    const Tmpfs disk("disk");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs without root; the file-size limit test covers a failed write";
    writeEarlierWork("disk");
    const std::uint64_t room = 5 * 4096;  // five of the twelve files fit
    ASSERT_GT(disk.freeBytes(), room);
    fixtures::writeFile("disk/filler", std::string(disk.freeBytes() - room, 'x'));
    ASSERT_EQ(disk.freeBytes(), room);
    expectFailedExportChangesNothing("disk", "disk/grass", "can't write 'disk/grass-02/05.bmp': " + systemErrorText(ENOSPC));
}

// A rollback that cannot remove what it wrote names each file and folder that stayed, and no
// longer says that nothing was saved. The folder turns read-only as file 05 is made: a remount
// of a tmpfs as root (permissions do not bind root), else the folder's permissions.
TEST(ExportDiskFaults, WhatTheRollbackCannotRemoveIsNamed)
{
    TempDir dir;
    const Tmpfs shelf("shelf");
    if (!shelf.mounted && geteuid() == 0) GTEST_SKIP() << "root writes past permissions and no tmpfs could be mounted";
    const LoadedJob shown = buildJob(4, 4, 0);
    std::vector<ExportFile> files = *tileFiles(shown, ImageFormat::bmp);
    const auto freeze = [&shelf]() -> std::optional<std::vector<std::uint8_t>> {
        if (shelf.mounted) {
            EXPECT_TRUE(shelf.makeReadOnly());
        } else {
            fs::permissions("shelf/grass", fs::perms::owner_read | fs::perms::owner_exec);
        }
        return std::nullopt;
    };
    files[5] = ExportFile{"05.bmp", freeze, {}};
    const Result<std::string> folder = exportFiles("shelf/grass", files, 1);
    std::string expected = kSaveErrorLine;
    for (const char* name : {"00.bmp", "01.bmp", "02.bmp", "03.bmp", "04.bmp"})
        expected += std::string("\r\ncould not remove 'shelf/grass/") + name + "'";
    expected += "\r\ncould not remove 'shelf/grass/'";
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error, expected);
    std::set<std::string> stayed{"grass/"};
    for (int n = 0; n < 5; ++n) stayed.insert("grass/0" + std::to_string(n) + ".bmp");
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator("shelf"))
        found.insert(entry.path().lexically_relative("shelf").generic_string() + (entry.is_directory() ? "/" : ""));
    EXPECT_EQ(found, stayed);
}

// Without a current directory (it was removed) a relative output name has no path to show:
// the export says so and writes nothing, instead of naming a folder under "/".
TEST(ExportDiskFaults, NoCurrentDirectory)
{
    TempDir dir;
    const LoadedJob shown = buildJob(3, 3, 0);
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(dir.path + "/gone");
    EXPECT_FALSE(CurrentDirectory());
    scripted::reset();
    saveShownTiles(shown);
    EXPECT_EQ(lastMessage(), "error: can't find the current directory.\r\nnothing saved.");
    fs::current_path(dir.path);
    EXPECT_FALSE(fs::exists("gone"));
}

TEST(ExportDiskFaults, ReadOnlyOutputFolder)
{
    TempDir dir;
    const Tmpfs shelf("shelf");
    writeEarlierWork("shelf");
    if (shelf.mounted) {
        ASSERT_TRUE(shelf.makeReadOnly());
    } else {
        if (geteuid() == 0) GTEST_SKIP() << "root writes past permissions and no tmpfs could be mounted";
        fs::permissions("shelf", fs::perms::owner_read | fs::perms::owner_exec);
    }
    expectFailedExportChangesNothing("shelf", "shelf/grass",
                                     "can't make the folder 'shelf/grass-02': " + systemErrorText(shelf.mounted ? EROFS : EACCES));
    if (!shelf.mounted) fs::permissions("shelf", fs::perms::owner_all);
}
#else
TEST(ExportDiskFaults, NoSpaceLeftInTheMiddle)
{
    GTEST_SKIP() << "a full disk is made with a tmpfs mount, Linux only";
}

TEST(ExportDiskFaults, ReadOnlyOutputFolder)
{
    GTEST_SKIP() << "Windows has no read-only folders but by access lists, which Wine does not enforce";
}

TEST(ExportDiskFaults, WhatTheRollbackCannotRemoveIsNamed)
{
    GTEST_SKIP() << "a folder that refuses removals needs read-only folders, which Wine does not enforce";
}

TEST(ExportDiskFaults, NoCurrentDirectory)
{
    GTEST_SKIP() << "Windows does not let the current directory be removed";
}
#endif

TEST(ExportDiskFaults, OutputNameIsAFile)
{
    TempDir dir;
    writeEarlierWork("work");
    fixtures::writeFile("work/sand", "a file, not a folder");
    expectFailedExportChangesNothing("work", "work/sand");
}

#ifndef _WIN32
TEST(ExportDeathTest, AWriteFailureFromAFileSizeLimit)
{
    TempDir dir;
    writeEarlierWork("work");
    const LoadedJob shown = buildJob(16, 16, 0, "work/grass");
    const auto before = contents("work");
    const auto exportWithLimit = [&shown] {
        const rlimit limit{300, 300};  // a 16 x 16 tile takes 822 bytes; past it SIGXFSZ, by default fatal
        setrlimit(RLIMIT_FSIZE, &limit);
        saveShownTiles(shown);
        std::exit(0);
    };
    EXPECT_EXIT(exportWithLimit(), testing::ExitedWithCode(0),
                "\\[error\\] file- or directory-error while saving.\r\nnothing saved.");
    EXPECT_EQ(contents("work"), before);
}

// The batch command's files made a band at a time: a write that fails in the middle of a file,
// on one thread or several, takes the whole new folder with it.
TEST(ExportDeathTest, BandFilesCutShortByAFileSizeLimit)
{
    TempDir dir;
    writeEarlierWork("work");
    const LoadedJob shown = buildJob(64, 64, 1, "work/grass");  // 12,342 bytes a tile
    const auto before = contents("work");
    for (const int threads : {1, 4}) {
        const auto exportWithLimit = [&shown, threads] {
            const rlimit limit{5000, 5000};
            setrlimit(RLIMIT_FSIZE, &limit);
            const Result<TileBands> bands = prepareTileBands(shown.job, shown.sources, false);
            const Result<std::string> folder = exportFiles("work/grass", tileFilesInBands(*bands, ImageFormat::bmp), threads);
            // Whichever file went past the limit first, the cause names it and the system's reason.
            const std::string reason = "': " + systemErrorText(EFBIG);
            const bool named = folder.cause.starts_with("can't write 'work/grass-02/") && folder.cause.ends_with(reason) &&
                               folder.cause.size() == std::string("can't write 'work/grass-02/00.bmp").size() + reason.size();
            std::exit(!folder && folder.error == kSaveErrorMessage && named ? 0 : 1);
        };
        EXPECT_EXIT(exportWithLimit(), testing::ExitedWithCode(0), "") << threads << " threads";
        EXPECT_EQ(contents("work"), before) << threads << " threads";
    }
}
#else
TEST(ExportDeathTest, AWriteFailureFromAFileSizeLimit)
{
    GTEST_SKIP() << "file-size limits (setrlimit) are Linux only";
}

TEST(ExportDeathTest, BandFilesCutShortByAFileSizeLimit)
{
    GTEST_SKIP() << "file-size limits (setrlimit) are Linux only";
}
#endif

}  // namespace
