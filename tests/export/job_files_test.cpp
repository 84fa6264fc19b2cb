// The one list of files an export writes, for F2 and for the batch command.
#include <gtest/gtest.h>

#include "export/job_files.h"
#include "tests/synth/tile_jobs.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;

// Every test here exports this one small isometric job. The mask is red where x + 2y divides by 3
// and green elsewhere: row 0 is red at x = 0, 3 and 6, row 1 at x = 1 and 4. Both keys therefore
// occur in every row, and all three masks are the same picture.
LoadedJob buildJob()
{
    const Picture mask = makePicture(7, 4, [](int x, int y) { return (x + 2 * y) % 3 ? greenKey : redKey; });
    return fixtures::loadTileJob({.tileA = synth_pictures::tileA(7, 4), .tileB = synth_pictures::tileB(7, 4),
                                  .masks = {mask, mask, mask}, .isometric = 1});
}

// The expected tile names, "00" to "11" plus the extension. Both digits are built by hand so that
// the leading zero stays: 7 gives "07", 10 gives "10".
std::vector<std::string> tiles(const char* extension)
{
    std::vector<std::string> names;
    for (int n = 0; n < 12; ++n) names.push_back(std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)} + extension);
    return names;
}

// Keeps the list's order, so comparing two results checks the order of writing as well as the
// names.
std::vector<std::string> namesOf(const std::vector<ExportFile>& files)
{
    std::vector<std::string> names;
    for (const ExportFile& file : files) names.push_back(file.name);
    return names;
}

// The bytes a file gets, whether it is made whole or a piece at a time.
std::string bytesOf(const ExportFile& file)
{
    // A file with a piece maker is read through it, and bytes() is called only when there is none.
    // "(none)" keeps a file that could not be made apart from an empty one.
    if (!file.pieces) {
        const std::optional<std::vector<std::uint8_t>> bytes = file.bytes();
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
    }
    std::string bytes;
    // Pieces are joined in the order they arrive. If the maker returns false, what was gathered so
    // far is dropped.
    const bool made = file.pieces([&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.append(reinterpret_cast<const char*>(piece), count);
        return true;
    });
    return made ? bytes : "(none)";
}

TEST(JobExportFiles, NamesInTheOrderWritten)
{
    const auto with = [](std::vector<std::string> names, const std::vector<std::string>& more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    // Tiles and atlas can differ in format: with bmp tiles, Tiled alone expects atlas.bmp, but any
    // choice with Godot expects atlas.png, listed once even when both are on.
    const struct {
        const char* name;
        ExportChoice choice;
        std::vector<std::string> files;
    } cases[] = {
        {"F2: tile A's format", {}, tiles(".bmp")},
        {"png", {.format = ImageFormat::png}, tiles(".png")},
        {"tiled", {.tiled = true}, with(tiles(".bmp"), {"atlas.bmp", "tileset.tsx", "sample.tmx"})},
        {"tiled, png", {.format = ImageFormat::png, .tiled = true}, with(tiles(".png"), {"atlas.png", "tileset.tsx", "sample.tmx"})},
        {"godot", {.godot = true}, with(tiles(".bmp"), {"atlas.png", "tileset.tres", "sample.tscn"})},
        {"tiled and godot", {.tiled = true, .godot = true},
         with(tiles(".bmp"), {"atlas.png", "tileset.tsx", "sample.tmx", "tileset.tres", "sample.tscn"})},
    };
    fixtures::TempDir dir;
    const LoadedJob loaded = buildJob();
    for (const auto& c : cases) {
        const Result<std::vector<ExportFile>> files = jobExportFiles(&loaded, c.choice, 3);
        ASSERT_TRUE(files) << c.name << ": " << files.error;
        EXPECT_EQ(namesOf(*files), c.files) << c.name;
    }
}

// Tiles made a band at a time are the same files as tiles made whole, and so are the Tiled and
// Godot files beside them.
TEST(JobExportFiles, BandsGiveTheSameFiles)
{
    fixtures::TempDir dir;
    const LoadedJob loaded = buildJob();
    for (const ImageFormat format : {ImageFormat::bmp, ImageFormat::png}) {
        // Bands are prepared for one format, so each choice below must carry that same format.
        const Result<TileBands> bands = prepareTileBands(loaded.job, loaded.sources, format == ImageFormat::png);
        ASSERT_TRUE(bands);
        for (const ExportChoice choice : {ExportChoice{.format = format}, ExportChoice{.format = format, .tiled = true},
                                          ExportChoice{.format = format, .godot = true},
                                          ExportChoice{.format = format, .tiled = true, .godot = true}}) {
            const Result<std::vector<ExportFile>> inBands = jobExportFiles(&*bands, choice);
            const Result<std::vector<ExportFile>> whole = jobExportFiles(&loaded, choice);
            ASSERT_TRUE(inBands && whole);
            // Must stop the test on a mismatch, because the loop below indexes both lists by the
            // length of one.
            ASSERT_EQ(namesOf(*inBands), namesOf(*whole));
            for (std::size_t n = 0; n < whole->size(); ++n)
                EXPECT_EQ(bytesOf((*inBands)[n]), bytesOf((*whole)[n])) << (*whole)[n].name;
        }
    }
}

}  // namespace
