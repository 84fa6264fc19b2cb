// The tiles of a job whose tile A is a PNG: PNG files whose colours are the BMP export's and
// whose alpha says exactly where a base tile gave the pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "export/save_tiles.h"
#include "export/tiled_files.h"
#include "image/bmp_read.h"
#include "image/bmp_write.h"
#include "image/png_read.h"
#include "synth/colour_keys.h"
#include "synth/transition_set.h"
#include "tests/synth/tile_jobs.h"
#include "tests/support/png_builder.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;

// A PNG of the picture, 8-bit RGB.
std::vector<std::uint8_t> pngOf(const Picture& p)
{
    png_builder::Image image{static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), png_builder::kRgb, 8};
    for (Colour c : p.pixels)
        image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                                   static_cast<std::uint16_t>(c >> 16 & 0xFF)});
    return png_builder::encode(image);
}

void write(const std::string& path, const Picture& picture, ImageFormat format)
{
    if (!writeFileBytes(path, format == ImageFormat::png ? pngOf(picture) : encodeBmp24(picture)))
        throw std::runtime_error("cannot write " + path);
}

// Tile A has black pixels where the masks are red: artwork drawn in black that the PNG tiles
// must keep as opaque black. Tile B is textured; the masks have black too, where neither tile
// gives the pixel.
struct JobPictures {
    Picture tileA, tileB, masks[3];
};

JobPictures pictures(int W, int H, bool isometric)
{
    JobPictures p;
    p.tileA = makePicture(W, H, [](int x, int y) { return (x + 2 * y) % 4 == 1 ? Colour{0} : rgb(200, 1 + x * 16 + y, 0); });
    p.tileB = makePicture(W, H, [](int x, int y) { return rgb(0, 255 - x * 16 - y, 200); });
    for (int layer = 0; layer < 3; ++layer)
        p.masks[layer] = makePicture(W, H, [&](int x, int y) {
            if (isometric && (x + y) % 5 == 3) return Colour{0};
            if (x == W - 1 && y == 0) return Colour{0};
            return (x * (layer + 1) + y) % 3 == 0 ? greenKey : redKey;
        });
    return p;
}

// Writes the job's images, tile A and tile B in the formats given, masks as BMP, and loads it.
LoadedJob loadJobIn(const JobPictures& p, bool isometric, ImageFormat tileAFormat, ImageFormat tileBFormat)
{
    JobSpec job;
    job.tileAPath = tileAFormat == ImageFormat::png ? "a.png" : "a.bmp";
    job.tileBPath = tileBFormat == ImageFormat::png ? "b.png" : "b.bmp";
    job.maskPath = {"mask0.bmp", "mask1.bmp", "mask2.bmp"};
    job.outputName = "grass";
    job.isometric = isometric ? 1 : 0;
    write(job.tileAPath, p.tileA, tileAFormat);
    write(job.tileBPath, p.tileB, tileBFormat);
    for (int n = 0; n < 3; ++n) write(job.maskPath[n], p.masks[n], ImageFormat::bmp);
    Result<LoadedJob> loaded = loadJob(job);
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

std::string tileName(int n, const char* extension)
{
    return std::string(n < 10 ? "0" : "") + std::to_string(n) + extension;
}

std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    const std::string s = fixtures::readFile(path);
    return {s.begin(), s.end()};
}

// ImageMagick's convert, when one that answers as ImageMagick is installed.
std::optional<std::string> imageMagick()
{
    std::vector<std::string> candidates = {"/usr/bin/convert"};
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');) candidates.push_back(dir + "/convert");
    }
    for (const std::string& c : candidates) {
        if (access(c.c_str(), X_OK) != 0) continue;
        const ProgramRun run = runProgram(c, {"-version"});
        if (run.status == 0 && run.out.find("ImageMagick") != std::string::npos) return c;
    }
    return std::nullopt;
}

TEST(PngExport, TileAsFormatDecidesTheTileFiles)
{
    const struct {
        const char* name;
        ImageFormat tileA, tileB;
        const char* extension;
    } cases[] = {
        {"tile A PNG, tile B BMP", ImageFormat::png, ImageFormat::bmp, ".png"},
        {"tile A PNG, tile B PNG", ImageFormat::png, ImageFormat::png, ".png"},
        {"tile A BMP, tile B PNG", ImageFormat::bmp, ImageFormat::png, ".bmp"},
        {"tile A BMP, tile B BMP", ImageFormat::bmp, ImageFormat::bmp, ".bmp"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        const LoadedJob loaded = loadJobIn(pictures(5, 5, false), false, c.tileA, c.tileB);
        ASSERT_TRUE(saveTiles(loaded)) << c.name;
        std::set<std::string> expected;
        for (int n = 0; n < 12; ++n) expected.insert(tileName(n, c.extension));
        EXPECT_EQ(filesIn("grass"), expected) << c.name;
        // A BMP export is byte for byte the 24-bit encoding of each tile.
        if (c.tileA == ImageFormat::bmp)
            for (int n = 0; n < 12; ++n) {
                const Sprite& tile = loaded.cells[static_cast<std::size_t>(n)];
                EXPECT_EQ(bytesOf("grass/" + tileName(n, ".bmp")), encodeBmp24(tile.width, tile.height, tile.pixels.data()))
                    << c.name << ", tile " << n;
            }
    }
}

// Where alpha is 255 the PNG tile has the BMP tile's colour; alpha is 0, with black, exactly
// where the tile's pixel came from neither base tile; black artwork from tile A stays opaque.
TEST(PngExport, PngTilesAreTheBmpTilesWithOriginAlpha)
{
    for (const auto& [W, H, isometric] : {std::tuple{5, 5, false}, std::tuple{7, 4, true}, std::tuple{6, 3, true}}) {
        fixtures::TempDir dir;
        const JobPictures p = pictures(W, H, isometric);
        const LoadedJob loaded = loadJobIn(p, isometric, ImageFormat::png, ImageFormat::bmp);
        ASSERT_EQ(loaded.sources.tileAFormat, ImageFormat::png);
        ASSERT_TRUE(saveTiles(loaded));
        const Result<TransitionSet> origins = transitionOrigins(loaded.job, loaded.sources);
        ASSERT_TRUE(origins);
        const Result<std::vector<ExportFile>> bmpFiles = tileFiles(loaded, ImageFormat::bmp);
        ASSERT_TRUE(bmpFiles);
        int blackFromA = 0, fromNeither = 0;
        for (int n = 0; n < 12; ++n) {
            const std::string where = (isometric ? "isometric " : "square ") + std::to_string(W) + " x " +
                                      std::to_string(H) + ", tile " + std::to_string(n);
            const std::vector<std::uint8_t> png = bytesOf("grass/" + tileName(n, ".png"));
            const std::optional<std::vector<std::uint8_t>> bmp = (*bmpFiles)[static_cast<std::size_t>(n)].bytes();
            ASSERT_TRUE(bmp) << where;
            const Result<DecodedImage> ours = decodePng(png.data(), png.size());
            const std::optional<png_builder::Rgba8> rgba = png_builder::decodeRgba8(png);
            const Result<DecodedImage> fromBmp = decodeBmp(bmp->data(), bmp->size());
            ASSERT_TRUE(ours && rgba && fromBmp) << where;
            ASSERT_EQ(ours->width, W);
            ASSERT_EQ(ours->height, H);
            const Sprite& origin = (*origins)[static_cast<std::size_t>(n)];
            for (int i = 0; i < W * H; ++i) {
                const auto at = static_cast<std::size_t>(i);
                const std::uint8_t* px = &rgba->rgba[4 * at];
                const bool fromATile = origin.pixels[at] != 0;
                const std::string pixel = where + ", pixel " + std::to_string(i % W) + ", " + std::to_string(i / W);
                EXPECT_EQ(px[3], fromATile ? 255 : 0) << pixel;
                if (fromATile) {
                    EXPECT_EQ(ours->pixels[at], fromBmp->pixels[at]) << pixel;
                    EXPECT_EQ(std::uint32_t{px[0]} << 16 | px[1] << 8 | px[2], fromBmp->pixels[at]) << pixel;
                    if (fromBmp->pixels[at] == 0) ++blackFromA;
                } else {
                    EXPECT_EQ(px[0] | px[1] | px[2], 0) << pixel;
                    EXPECT_EQ(ours->pixels[at], 0u) << pixel;
                    ++fromNeither;
                }
            }
        }
        // The job has both: black artwork kept, and pixels from neither tile.
        EXPECT_GT(blackFromA, 0);
        EXPECT_GT(fromNeither, 0);
    }
}

// Another decoder reads our tiles the same: ImageMagick's RGBA of a tile is libspng's.
TEST(PngExport, ImageMagickReadsTheSameTile)
{
    const std::optional<std::string> convert = imageMagick();
    if (!convert) GTEST_SKIP() << "no ImageMagick convert";
    fixtures::TempDir dir;
    const LoadedJob loaded = loadJobIn(pictures(7, 4, true), true, ImageFormat::png, ImageFormat::png);
    ASSERT_TRUE(saveTiles(loaded));
    for (int n : {0, 5, 11}) {
        const std::string path = "grass/" + tileName(n, ".png");
        const ProgramRun run = runProgram(*convert, {path, "-depth", "8", "rgba:-"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<png_builder::Rgba8> rgba = png_builder::decodeRgba8(bytesOf(path));
        ASSERT_TRUE(rgba);
        EXPECT_EQ(std::vector<std::uint8_t>(run.out.begin(), run.out.end()), rgba->rgba) << path;
    }
}

// The batch command writes each tile a band of rows at a time; its files are those made from the
// whole tiles. Sizes over one band (64 Ki pixels), a tile B smaller than tile A (its missing
// pixels read as no colour), and a tile A with alpha 0 in places.
TEST(PngExport, FilesMadeInBandsAreTheWholeTilesFiles)
{
    const struct {
        const char* name;
        int W, H;
        bool isometric;
        int rowShift;
        bool smallerB, transparentA;
    } cases[] = {{"square 6 x 6", 6, 6, false, 0, false, false},
                 {"square 300 x 300, tile A with alpha", 300, 300, false, 0, false, true},
                 {"isometric 7 x 4, rowShift 1, smaller tile B", 7, 4, true, 1, true, false},
                 {"isometric 200 x 700, rowShift 1, tile A with alpha", 200, 700, true, 1, false, true},
                 {"square 9 x 9, smaller tile B", 9, 9, false, 0, true, true}};
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        JobPictures p = pictures(c.W, c.H, c.isometric);
        if (c.smallerB) p.tileB = makePicture(c.W - 2, c.H - 1, [](int x, int y) { return rgb(9, 200 - x, 100 + y); });
        LoadedJob loaded = loadJobIn(p, c.isometric, ImageFormat::png, ImageFormat::bmp);
        if (c.transparentA) {
            // Tile A again as RGBA, with alpha 0 on every seventh pixel.
            png_builder::Image png{static_cast<std::uint32_t>(c.W), static_cast<std::uint32_t>(c.H), png_builder::kRgba, 8};
            for (std::size_t i = 0; i < p.tileA.pixels.size(); ++i) {
                const Colour colour = p.tileA.pixels[i];
                png.samples.insert(png.samples.end(), {static_cast<std::uint16_t>(colour & 0xFF),
                                                       static_cast<std::uint16_t>(colour >> 8 & 0xFF),
                                                       static_cast<std::uint16_t>(colour >> 16 & 0xFF),
                                                       static_cast<std::uint16_t>(i % 7 == 3 ? 0 : 255)});
            }
            ASSERT_TRUE(writeFileBytes("a.png", png_builder::encode(png)));
            Result<LoadedJob> again = loadJob(loaded.job);
            ASSERT_TRUE(again) << again.error;
            loaded = std::move(*again);
        }
        loaded.job.rowShift = c.rowShift;
        const Result<TransitionSet> tiles = buildTransitionSet(loaded.job, loaded.sources);
        ASSERT_TRUE(tiles);
        std::copy(tiles->begin(), tiles->end(), loaded.cells.begin());
        for (const ImageFormat format : {ImageFormat::bmp, ImageFormat::png}) {
            const Result<std::vector<ExportFile>> whole = tileFiles(loaded, format);
            ASSERT_TRUE(whole);
            // As the batch command loads them: the images turned into the grids.
            Result<Sources> turned = loadSources(loaded.job, 4, SourceImages::intoGrids);
            ASSERT_TRUE(turned);
            const Result<TileBands> bands = prepareTileBands(loaded.job, *turned, format == ImageFormat::png);
            ASSERT_TRUE(bands);
            const std::vector<ExportFile> inBands = tileFilesInBands(*bands, format);
            ASSERT_EQ(inBands.size(), 12u);
            for (std::size_t n = 0; n < 12; ++n) {
                const std::string where = std::string(c.name) + (format == ImageFormat::png ? ", PNG" : ", BMP") +
                                          ", tile " + std::to_string(n);
                std::vector<std::uint8_t> written;
                ASSERT_TRUE(inBands[n].pieces([&written](const std::uint8_t* bytes, std::size_t count) {
                    written.insert(written.end(), bytes, bytes + count);
                    return true;
                })) << where;
                EXPECT_EQ(inBands[n].name, (*whole)[n].name) << where;
                EXPECT_TRUE(written == *(*whole)[n].bytes()) << where;
            }
        }
    }
}

}  // namespace
