// Windows only: what a path is and how it is shown, UTF-8 names through every file operation
// and through the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/driver.h"
#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/utf16.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;

// Kept as byte escapes so the value does not depend on the encoding the compiler assumes for this
// source. The last letter is two bytes here but one UTF-16 unit.
const std::string kZoe = "Zo\xC3\xAB";  // "Zoë" in UTF-8

fixtures::TileJob smallJob(const std::string& outputName)
{
    // Both key colours occur in every row: row 0 is red at x = 0 and 3, and row 1 at x = 1 and 4,
    // where x + 2 is 3 and 6.
    const Picture mask = fixtures::makePicture(5, 5, [](int x, int y) { return (x + 2 * y) % 3 ? greenKey : redKey; });
    return {.tileA = synth_pictures::tileA(5, 5), .tileB = synth_pictures::tileB(5, 5), .masks = {mask, mask, {}},
            .outputName = outputName};
}

// Joins the newest box as "title: text". With no box it gives an empty string, so a comparison
// fails cleanly instead of calling back() on an empty list.
std::string lastMessage()
{
    const auto& messages = scripted::messages();
    return messages.empty() ? "" : messages.back().title + ": " + messages.back().text;
}

TEST(WindowsPaths, WhatIsAbsolute)
{
    // Absolute is wider here than fully qualified: "\tiles\grass" still depends on the current
    // drive and "D:grass" on that drive's current folder, yet both count. A drive must be a
    // letter, so "1:\grass" does not.
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {"D:\\tiles\\grass", true}, {"d:/tiles/grass", true},     {"\\\\server\\share\\grass", true},
        {"//server/share/grass", true}, {"\\tiles\\grass", true}, {"D:grass", true},
        {"grass", false},           {"tiles\\grass", false},      {"./grass", false},
        {"..\\grass", false},       {"", false},                  {"1:\\grass", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator(':'));
    EXPECT_EQ(kPathSeparator, '\\');
}

TEST(WindowsPaths, Utf16AtTheBorder)
{
    const struct {
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"C:\\Users\\" + kZoe + "\\job.txt", L"C:\\Users\\Zo\u00EB\\job.txt"},
        {"\xF0\x9F\x8C\xB1 grass", L"\xD83C\xDF31 grass"},  // a pair of surrogates
    };
    // Each pair is checked in both directions. For the surrogates, U+1F331 less 0x10000 is 0xF331:
    // its top ten bits, 0x3C, give D83C and its low ten, 0x331, give DF31.
    for (const auto& c : cases) {
        EXPECT_EQ(widen(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(narrow(c.utf16), c.utf8) << c.utf8;
    }
    // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
    EXPECT_EQ(widen("a\xFF" "b"), L"a\uFFFDb");  // not UTF-8: replaced, never cut short
}

TEST(WindowsPaths, AbsoluteOutputNamesShowTheRealFolderWithBackslashes)
{
    fixtures::TempDir dir;
    fs::create_directory("out");
    const std::string expected = fixtures::shownFolder(dir.path, "out\\grass");
    std::string forwardSlashes = dir.path + "/out/grass";
    for (char& c : forwardSlashes)
        if (c == '\\') c = '/';
    for (const std::string& outputName : {dir.path + "\\out\\grass", forwardSlashes}) {
        // Clears the previous pass's pictures, or the check for 11.bmp could pass on files left by
        // the other spelling.
        fs::remove_all("out/grass");
        const LoadedJob shown = fixtures::loadTileJob(smallJob(outputName));
        // Reset after loading, so that lastMessage() can only return a box raised by the save
        // itself.
        scripted::reset();
        saveShownTiles(shown);
        EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + expected) << outputName;
        EXPECT_TRUE(fs::is_regular_file("out/grass/11.bmp")) << outputName;
    }
}

// An output name written with "/" in a job is shown with backslashes only, whatever mix it has,
// in the saved box and in the batch command's printed folder.
TEST(WindowsPaths, OutputNamesWithSlashesAreShownWithBackslashes)
{
    fixtures::TempDir dir;
    fs::create_directories("out/deeper");
    // The expected text is built on the temporary folder with backslashes only, since each case
    // adds just the part after it.
    std::string base = dir.path;
    for (char& c : base)
        if (c == '/') c = '\\';
    const struct {
        const char* outputName;
        const char* shown;  // after the current folder
    } cases[] = {
        {"out/grass", "\\out\\grass\\"},
        {"out\\deeper/grass", "\\out\\deeper\\grass\\"},
    };
    for (const auto& c : cases) {
        const LoadedJob shown = fixtures::loadTileJob(smallJob(c.outputName));
        scripted::reset();
        saveShownTiles(shown);
        EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + base + c.shown) << c.outputName;
    }
    fixtures::writeTileJob(smallJob("out/deeper/sand"));
    const ProgramRun run = runProgram(QF_BATCH_PROGRAM, {"job.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, base + "\\out\\deeper\\sand\\\n");
    // Only the separators change: the drive, the names and the trailing separator stay.
    EXPECT_EQ(WithPlatformSeparators("C:/art\\tiles/"), "C:\\art\\tiles\\");
}

TEST(WindowsPaths, AJobInAFolderWithANameBeyondAscii)
{
    fixtures::TempDir dir;
    ASSERT_EQ(CreateNewFolder(kZoe), NewFolder::created);
    // From here relative names resolve inside the new folder, so the job is loaded and saved
    // there. A failed creation has already ended the test.
    fs::current_path(fs::path(widen(kZoe)));
    EXPECT_EQ(CurrentDirectory().value, fixtures::shownFolder(dir.path, kZoe));
    const LoadedJob shown = fixtures::loadTileJob(smallJob(kZoe + "-grass"));
    scripted::reset();
    saveShownTiles(shown);
    EXPECT_EQ(lastMessage(), "saved: images saved to\r\n" + fixtures::shownFolder(dir.path + "\\" + kZoe, kZoe + "-grass"));
    // Widened first, because fs::path on Windows does not read a plain narrow string as UTF-8.
    EXPECT_TRUE(fs::is_regular_file(fs::path(widen(kZoe + "-grass")) / "00.bmp"));
    // Windows will not delete a folder that is a process's current one, so step out before dir
    // goes out of scope.
    fs::current_path(dir.path);
}

TEST(WindowsPaths, TheBatchCommandTakesAJobNamedBeyondAscii)
{
    fixtures::TempDir dir;
    fixtures::writeTileJob(smallJob("grass"));
    const std::string job = fixtures::readFile("job.txt");
    // The same job bytes under a new name: the output name stays "grass", so the argument is what
    // puts kZoe to the test.
    ASSERT_TRUE(writeFileBytes(kZoe + ".txt", {job.begin(), job.end()}));
    const ProgramRun run = runProgram(QF_BATCH_PROGRAM, {kZoe + ".txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fixtures::shownFolder(dir.path, "grass") + "\n");
}

TEST(WindowsPaths, TiledNamesTakeTheLastPartAfterEitherSeparator)
{
    JobSpec job;
    const struct {
        const char* outputName;
        const char* tileA;
        const char* tileset;
        const char* terrainA;
    } cases[] = {
        {"D:\\tiles\\grass-iso", "tiles\\grass.png", "grass-iso", "grass"},
        {"\\\\server\\share\\sand\\", "art/sand.bmp", "sand", "sand"},
        {"out/mixed\\meadow", "C:\\art\\meadow.v2.png", "meadow", "meadow.v2"},
    };
    // A trailing separator does not make the tileset name empty: "\\server\share\sand\" gives
    // "sand". Terrain names lose only the last extension, so "meadow.v2.png" gives "meadow.v2".
    for (const auto& c : cases) {
        job.outputName = c.outputName;
        job.tileAPath = c.tileA;
        job.tileBPath = "b.bmp";
        const TiledNames names = tiledNames(job);
        EXPECT_EQ(names.tileset, c.tileset) << c.outputName;
        EXPECT_EQ(names.terrainA, c.terrainA) << c.tileA;
    }
}

}  // namespace
