// The atlas made a band of rows at a time, against a plain one put together from the whole
// tiles, their coverage and their origins; its size limit and its message when memory runs out.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/atlas.h"
#include "export/job_files.h"
#include "image/pixel_format.h"
#include "image/sprites.h"
#include "synth/transition_set.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;

constexpr Colour kNeitherKey = rgb(0, 0, 255);

// Tiles with black holes (nothing there), in different places in A and B, and masks of both
// keys and neither, without symmetry; with blend, mixing colours of many shares among them.
fixtures::TileJob holedJob(int W, int H, bool isometric, std::int32_t rowShift, bool blend = false)
{
    const auto mask = [&](int layer) {
        return makePicture(W, H, [=](int x, int y) {
            const int v = (x * 3 + y * 5 + x * y + layer) % 7;
            const int red = (x * 41 + y * 17 + layer * 60) % 256;
            if (blend && (v == 2 || v == 5)) return rgb(red, 255 - red, 0);
            return v < 3 ? redKey : v < 6 ? greenKey : kNeitherKey;
        });
    };
    return {.tileA = synth_pictures::holed(synth_pictures::tileA(W, H), 7),
            .tileB = synth_pictures::holed(synth_pictures::tileB(W, H), 5),
            .masks = {mask(0), mask(1), isometric ? mask(2) : Picture{}},
            .isometric = isometric, .rowShift = rowShift, .blend = blend};
}

// The atlas pixel by pixel from the whole tiles: a cell's colour, with its coverage's grey as
// alpha (0xFF where a base tile with something there gave it; with blend, the mixed alpha), and
// the base tiles' 0xFF where something is there; each diagonal pixel taken by the
// origins from the first single-corner tile where it took tile B, else from the second where it
// took tile B, else from the first where both took tile A, else black. With blend, where both
// took the same tile, from the one with the larger share of tile B.
Picture plainAtlas(const LoadedJob& loaded, bool withAlpha)
{
    const Sources& s = loaded.sources;
    const TransitionSet coverage = *transitionCoverage(loaded.job, s);
    const TransitionSet origins = *transitionOrigins(loaded.job, s);
    const TransitionSet sharesOfB = synth_pictures::sharesOfTileB(loaded.job, s);
    const auto shareOfB = [&](std::size_t tile, std::size_t i) { return sharesOfB[tile].pixels[i] >> 16 & 0xFF; };
    constexpr std::uint32_t fromA = pixelFromColour(kFromTileA), fromB = pixelFromColour(kFromTileB);
    return makePicture(4 * s.W, 4 * s.H, [&](int X, int Y) -> std::uint32_t {
        const int cell = Y / s.H * 4 + X / s.W, x = X % s.W, y = Y % s.H;
        const std::size_t i = static_cast<std::size_t>(y) * s.W + x;
        std::uint32_t colour = 0, alpha = 0;
        if (cell < 12) {
            colour = loaded.cells[cell].pixels[i];
            alpha = coverage[cell].pixels[i] & 0xFF;
        } else if (cell < 14) {
            colour = pixelFromColour(cell == 12 ? s.gridA.cells[i] : s.gridB.cells[i]);
            alpha = (cell == 12 ? s.thereA : s.thereB)[i] != 0 ? 0xFF : 0;
        } else {
            const std::size_t first = cell == 14 ? 4 : 6, second = first + 1;
            const std::uint32_t o1 = origins[first].pixels[i], o2 = origins[second].pixels[i];
            std::size_t from = o1 == fromB ? first : o2 == fromB ? second : o1 == fromA && o2 == fromA ? first : 12;
            if (loaded.job.blend && o1 == o2 && from != 12 && shareOfB(second, i) > shareOfB(first, i)) from = second;
            if (from != 12) {
                colour = loaded.cells[from].pixels[i];
                alpha = coverage[from].pixels[i] & 0xFF;
            }
        }
        return colour | (withAlpha ? alpha << 24 : 0u);
    });
}

using Mode = synth_pictures::JobMode;
constexpr Mode kModes[] = {{"square 16 x 16", 16, 16, false, 0},
                           {"square 17 x 17", 17, 17, false, 0},
                           {"isometric 32 x 16, row shift", 32, 16, true, 1},
                           {"isometric 18 x 7", 18, 7, true, 0},
                           {"square 17 x 17, blend", 17, 17, false, 0, true},
                           {"isometric 18 x 7, row shift, blend", 18, 7, true, 1, true}};

// Bands of any height, across the rows of cells, give the plain atlas, with alpha and without,
// with blend too.
TEST(Atlas, BandsAreThePlainAtlas)
{
    for (const Mode& m : kModes) {
        fixtures::TempDir dir;
        const LoadedJob loaded = fixtures::loadTileJob(holedJob(m.W, m.H, m.isometric, m.rowShift, m.blend));
        for (const bool withAlpha : {false, true}) {
            const Picture expected = plainAtlas(loaded, withAlpha);
            const TileBands bands = *prepareTileBands(loaded.job, loaded.sources, withAlpha);
            for (const int rows : {1, 3, m.H, m.H + 1, 4 * m.H}) {
                Picture banded{4 * m.W, 4 * m.H, {}};
                for (int first = 0; first < banded.height; first += rows) {
                    const int count = std::min(rows, banded.height - first);
                    std::vector<std::uint32_t> band(static_cast<std::size_t>(count) * banded.width);
                    atlasRows(bands, first, count, band.data());
                    banded.pixels.insert(banded.pixels.end(), band.begin(), band.end());
                }
                EXPECT_TRUE(samePicture(expected, banded, "atlas"))
                    << m.name << ", bands of " << rows << (withAlpha ? ", alpha" : "");
            }
        }
    }
}

// The file read back is the plain atlas: a BMP its colours, a PNG its colours where the alpha is
// and transparent elsewhere. At 300 x 300 the PNG writer's bands of 13 rows cut across the
// atlas's own bands of 873.
TEST(Atlas, FileReadsBackAsThePlainAtlas)
{
    const Mode modes[] = {kModes[1], kModes[3], {"square 300 x 300", 300, 300, false, 0}};
    for (const Mode& m : modes) {
        fixtures::TempDir dir;
        const LoadedJob loaded = fixtures::loadTileJob(holedJob(m.W, m.H, m.isometric, m.rowShift));
        for (const ImageFormat format : {ImageFormat::bmp, ImageFormat::png}) {
            const bool png = format == ImageFormat::png;
            const TileBands bands = *prepareTileBands(loaded.job, loaded.sources, png);
            const ExportFile file = atlasFile(bands, format, "");
            ASSERT_TRUE(writeFileInPieces(file.name, file.pieces)) << m.name;
            ImageFileFacts facts;
            const Result<Sprite> read = LoadSpriteImage(file.name, &facts);
            ASSERT_TRUE(read) << m.name << ", " << file.name;
            Picture expected = plainAtlas(loaded, png), actual{read->width, read->height, {}};
            for (std::size_t i = 0; i < read->pixels.size(); ++i) {
                const bool opaque = png && facts.opaque[i];
                actual.pixels.push_back(read->pixels[i] | (opaque ? 0xFF000000u : 0u));
                if (png && expected.pixels[i] >> 24 == 0) expected.pixels[i] = 0;
            }
            EXPECT_TRUE(samePicture(expected, actual, "atlas-file")) << m.name << ", " << file.name;
        }
    }
}

// Tiles up to 4096 on a side make an atlas up to 16384, the most both map editors load; one
// pixel more on either side is refused before anything is written, with a message that names
// the files asked for and the limit.
TEST(Atlas, TilesOver4096OnASideAreRefusedWithTheLimit)
{
    fixtures::TempDir dir;
    const struct {
        int W, H;
        ExportChoice choice;
        const char* owner;  // empty: the atlas fits
    } cases[] = {
        {4097, 2, {.godot = true}, "the Godot files"},
        {2, 4097, {.tiled = true}, "the Tiled files"},
        {4097, 3, {.tiled = true, .godot = true}, "the Tiled and Godot files"},
        {4096, 2, {.godot = true}, ""},
        {2, 4096, {.tiled = true, .godot = true}, ""},
    };
    for (const auto& c : cases) {
        const LoadedJob loaded = fixtures::loadTileJob(holedJob(c.W, c.H, true, 0));
        const TileBands bands = *prepareTileBands(loaded.job, loaded.sources, false);
        const Result<std::vector<ExportFile>> files = jobExportFiles(&bands, c.choice);
        const std::string size = std::to_string(c.W) + " x " + std::to_string(c.H);
        if (*c.owner) {
            ASSERT_FALSE(files) << size;
            EXPECT_EQ(files.error, atlasTooBigMessage(c.choice, c.W, c.H));
            EXPECT_NE(files.error.find(c.owner), std::string::npos) << files.error;
            EXPECT_NE(files.error.find("16384 x 16384"), std::string::npos) << files.error;
            continue;
        }
        ASSERT_TRUE(files) << size << ": " << files.error;
        const Result<std::string> folder = exportFiles("big", *files);
        ASSERT_TRUE(folder) << size;
        const Result<Sprite> atlas = LoadSpriteImage(*folder + "atlas.png");
        ASSERT_TRUE(atlas) << size;
        EXPECT_EQ(atlas->width, 4 * c.W);
        EXPECT_EQ(atlas->height, 4 * c.H);
        fs::remove_all(*folder);
    }
    EXPECT_EQ(atlasTooBigMessage({.godot = true}, 8192, 8192),
              "tiles of 8192 x 8192 are too big for the Godot files: their atlas would be 32768 x 32768 pixels, and "
              "Tiled and Godot load images of up to 16384 x 16384 (tiles of up to 4096 x 4096).\r\nnothing saved.");
}

#if !defined(_WIN32) && !defined(QF_ADDRESS_SANITIZER)
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// In the death test's child: exports the job's files with the address space limited to what the
// process holds and 8 MiB more, too little for the atlas's 17 MiB of palette indices, and ends
// with 0 when the export failed with `expected` and left no folder behind.
[[noreturn]] void exportShortOfMemory(const std::vector<ExportFile>& files, const std::string& expected)
{
    const rlim_t room = static_cast<rlim_t>(statusKiB("VmSize")) * 1024 + (rlim_t{8} << 20);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    const Result<std::string> folder = exportFiles("short", files);
    std::fprintf(stderr, "%s\n", folder ? "saved" : folder.error.c_str());
    std::_Exit(!folder && folder.error == expected && !fs::exists("short") ? 0 : 1);
}
#endif

// An atlas that cannot have its memory as it is written names the files it is for, and the
// export is taken back.
TEST(AtlasDeathTest, ShortOfMemoryNamesTheFilesAskedFor)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no address-space limit to set";
#elif defined(QF_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit would leave";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::TempDir dir;
    // An atlas of 4224 x 4224: its palette indices, a byte a pixel, take 17 MiB.
    const JobSpec job = fixtures::writeTileImages(holedJob(1056, 1056, false, 0));
    const Sources sources = *loadSources(job, 1, SourceImages::intoGrids);
    const TileBands bands = *prepareTileBands(job, sources, false);
    const struct {
        ExportChoice choice;
        const char* line;
    } cases[] = {
        {{.godot = true}, "not enough memory for the Godot files."},
        {{.format = ImageFormat::png, .tiled = true}, "not enough memory for the Tiled files."},
        {{.tiled = true, .godot = true}, "not enough memory for the Tiled and Godot files."},
    };
    for (const auto& c : cases) {
        std::vector<ExportFile> files = *jobExportFiles(&bands, c.choice);
        // The atlas alone, first: nothing else takes the room before it.
        std::erase_if(files, [](const ExportFile& f) { return !f.name.starts_with("atlas"); });
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EXIT(exportShortOfMemory(files, std::string(c.line) + "\r\nnothing saved."), testing::ExitedWithCode(0), c.line);
    }
#endif
}

}  // namespace
