// A TOML job with blend, run by the batch command: its BMP and PNG tiles hold the mix and its
// alpha, band by band as from the whole tiles; the same job without blend makes what the classic
// job naming the same images makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/job_file.h"
#include "image/bmp_read.h"
#include "image/pixel_format.h"
#include "platform/file_io.h"
#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_builder.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using fixtures::makePicture;

ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

// An 8-bit RGBA PNG of the picture, alpha 0 where transparent(i) for pixel i, else 255.
void writePng(const std::string& path, const Picture& p, auto transparent)
{
    png_builder::Image image{static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), png_builder::kRgba, 8};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const Colour c = p.pixels[i];
        image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                                   static_cast<std::uint16_t>(c >> 16 & 0xFF),
                                                   static_cast<std::uint16_t>(transparent(i) ? 0 : 255)});
    }
    ASSERT_TRUE(writeFileBytes(path, png_builder::encode(image))) << path;
}

// A mask colour within 8 of a key in every channel as that key, else as it is.
Colour exactKey(Colour c)
{
    const int r = static_cast<int>(c & 0xFF), g = static_cast<int>(c >> 8 & 0xFF), b = static_cast<int>(c >> 16);
    if (r >= 247 && g <= 8 && b <= 8) return redKey;
    if (r <= 8 && g >= 247 && b <= 8) return greenKey;
    return c;
}

// Tiles A and B with transparent holes in different places; masks of both keys, mixing colours
// of many shares, colours near a key (in the first row: (250, 6, 3) near red and (5, 247, 8)
// near green, then (246, 8, 0), just too far from red) and a colour that does not mix. Pixel
// (0, 0) of every mask is (200, 55, 0) over tile A's (200, 10, 30) and tile B's (0, 250, 100),
// both there. Beside each mask, exact-maskN.png holds it with the colours near a key made the key.
void writeImages(int W, int H, bool isometric)
{
    const Picture a = makePicture(W, H, [](int x, int y) { return x + y == 0 ? rgb(200, 10, 30) : rgb(190 - 7 * x, 20 + 9 * y, 40); });
    const Picture b = makePicture(W, H, [](int x, int y) { return x + y == 0 ? rgb(0, 250, 100) : rgb(10 + 5 * y, 240 - 6 * x, 90); });
    writePng("a.png", a, [](std::size_t i) { return i % 5 == 2; });
    writePng("b.png", b, [](std::size_t i) { return i % 4 == 1; });
    for (int layer = 0; layer < (isometric ? 3 : 2); ++layer) {
        const Picture mask = makePicture(W, H, [layer](int x, int y) {
            if (y == 0 && x < 4) return std::array{rgb(200, 55, 0), rgb(250, 6, 3), rgb(5, 247, 8), rgb(246, 8, 0)}[x];
            const int v = (x * 3 + y * 5 + x * y + layer) % 7, red = (x * 41 + y * 17 + layer * 60) % 256;
            return v < 2 ? redKey : v < 4 ? greenKey : v < 6 ? rgb(red, 255 - red, 0) : rgb(0, 0, 255);
        });
        const auto opaque = [](std::size_t) { return false; };
        writePng("mask" + std::to_string(layer) + ".png", mask, opaque);
        Picture exact = mask;
        std::transform(exact.pixels.begin(), exact.pixels.end(), exact.pixels.begin(), exactKey);
        writePng("exact-mask" + std::to_string(layer) + ".png", exact, opaque);
    }
}

// In the classic composition (textures turned with the masks), so that a classic job can make the same.
std::string tomlJob(bool isometric, std::int32_t rowShift, bool blend)
{
    return std::string("textures = \"turned\"\nshape = \"") + (isometric ? "isometric" : "square") + "\"\nrow_shift = " + std::to_string(rowShift) +
           "\n" + (blend ? "blend = true\n" : "") + "output = \"grass\"\n[[terrain]]\ntile = \"a.png\"\n[[terrain]]\ntile = \"b.png\"\n" +
           "masks = { west = \"mask0.png\", south_west = \"mask1.png\"" + (isometric ? ", north_west = \"mask2.png\"" : "") + " }\n";
}

std::string tileName(std::size_t n, const char* extension)
{
    return std::string(n < 10 ? "0" : "") + std::to_string(n) + extension;
}

std::map<std::string, std::string> filesOf(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    return files;
}

// The folder the batch command printed, as a name in the current directory.
std::string printedFolder(const ProgramRun& run)
{
    return fs::path(run.out.substr(0, run.out.find_last_not_of("\r\n/\\") + 1)).filename().string();
}

struct Case {
    const char* name;
    int W, H;
    bool isometric;
    std::int32_t rowShift;
};
constexpr Case kCases[] = {{"square 6 x 6", 6, 6, false, 0}, {"isometric 9 x 4, row shift", 9, 4, true, 1}};

// Each tile file is the tile the job builds: a BMP its colours, a PNG its colours with its
// coverage's grey as alpha (transparent black where that is 0); tile 00's pixel (0, 0) is the mix
// (157, 62, 45) with alpha 255. The bands the batch command writes and the whole tiles it writes
// beside a preview give the same files, the atlas and the Tiled and Godot files included.
TEST(BlendJob, TheTileFilesHoldTheMixAndItsAlpha)
{
    for (const Case& c : kCases) {
        fixtures::TempDir dir;
        writeImages(c.W, c.H, c.isometric);
        fixtures::writeFile("job.quilt.toml", tomlJob(c.isometric, c.rowShift, true));
        const Result<JobSpec> job = readJob("job.quilt.toml");
        ASSERT_TRUE(job && job->blend) << c.name << ": " << job.error;
        const Result<LoadedJob> loaded = loadJob(*job);
        ASSERT_TRUE(loaded) << c.name << ": " << loaded.error;
        const Result<TransitionSet> coverage = transitionCoverage(loaded->job, loaded->sources);
        ASSERT_TRUE(coverage);
        for (const char* format : {"png", "bmp"}) {
            const std::string at = std::string(c.name) + ", " + format;
            const ProgramRun bands = batch({"--format", format, "--tiled", "--godot", "job.quilt.toml"});
            const ProgramRun whole = batch({"--format", format, "--tiled", "--godot", "--preview", "p.png", "job.quilt.toml"});
            ASSERT_EQ(bands.status, 0) << at << ": " << bands.err;
            ASSERT_EQ(whole.status, 0) << at << ": " << whole.err;
            const std::string folder = printedFolder(bands);
            EXPECT_EQ(filesOf(folder), filesOf(printedFolder(whole))) << at;
            const bool png = std::string(format) == "png";
            for (std::size_t n = 0; n < 12; ++n) {
                const std::string bytes = fixtures::readFile(folder + "/" + tileName(n, png ? ".png" : ".bmp"));
                const Sprite& tile = loaded->cells[n];
                std::vector<std::uint32_t> expected, actual;
                for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
                    const std::uint32_t alpha = png ? (*coverage)[n].pixels[i] & 0xFF : 0;
                    expected.push_back(png && alpha == 0 ? 0 : tile.pixels[i] | alpha << 24);
                }
                if (png) {
                    const std::optional<png_builder::Rgba8> read = png_builder::decodeRgba8({bytes.begin(), bytes.end()});
                    ASSERT_TRUE(read) << at << ", tile " << n;
                    for (std::size_t i = 0; i + 3 < read->rgba.size(); i += 4)
                        actual.push_back(std::uint32_t{read->rgba[i + 3]} << 24 | std::uint32_t{read->rgba[i]} << 16 |
                                         std::uint32_t{read->rgba[i + 1]} << 8 | read->rgba[i + 2]);
                } else {
                    const Result<DecodedImage> read =
                        decodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                    ASSERT_TRUE(read) << at << ", tile " << n;
                    actual.assign(read->pixels.begin(), read->pixels.end());
                }
                EXPECT_EQ(actual, expected) << at << ", tile " << n;
                if (n == 0) {
                    ASSERT_FALSE(actual.empty()) << at;
                    EXPECT_EQ(actual[0], png ? 0xFF9D3E2Du : 0x009D3E2Du) << at;
                }
            }
        }
    }
}

// Without blend the mixing colours leave their pixels empty, as any colour but the two keys
// does, and a colour near a key is the key: the TOML job makes, byte for byte, what the classic
// job naming the same tiles makes from the masks with those colours made exact.
TEST(BlendJob, WithoutBlendTheJobMakesWhatTheClassicJobMakes)
{
    for (const Case& c : kCases) {
        fixtures::TempDir dir;
        writeImages(c.W, c.H, c.isometric);
        fixtures::writeFile("job.quilt.toml", tomlJob(c.isometric, c.rowShift, false));
        fixtures::writeFile("job.txt", "_33vt+\n\n\n\na.png\n\n\nb.png\n\n\nexact-mask0.png\n\n\nexact-mask1.png\n\n\n" +
                                           std::string(c.isometric ? "exact-mask2.png" : "none.png") + "\n\n\ngrass\n\n\n" +
                                           (c.isometric ? "1" : "0") + "\n\n\n" + std::to_string(c.rowShift) + "\n");
        for (const char* format : {"png", "bmp"}) {
            const std::string at = std::string(c.name) + ", " + format;
            const ProgramRun toml = batch({"--format", format, "--tiled", "--godot", "job.quilt.toml"});
            const ProgramRun classic = batch({"--format", format, "--tiled", "--godot", "job.txt"});
            ASSERT_EQ(toml.status, 0) << at << ": " << toml.err;
            ASSERT_EQ(classic.status, 0) << at << ": " << classic.err;
            const std::map<std::string, std::string> files = filesOf(printedFolder(toml));
            EXPECT_EQ(files, filesOf(printedFolder(classic))) << at;
            // The mixing pixel (0, 0) of tile 00 is empty.
            const std::string tile = files.at(tileName(0, std::string(format) == "png" ? ".png" : ".bmp"));
            if (std::string(format) == "png") {
                const std::optional<png_builder::Rgba8> read = png_builder::decodeRgba8({tile.begin(), tile.end()});
                ASSERT_TRUE(read) << at;
                EXPECT_EQ(std::vector<std::uint8_t>(read->rgba.begin(), read->rgba.begin() + 4), std::vector<std::uint8_t>(4, 0)) << at;
            } else {
                const Result<DecodedImage> read = decodeBmp(reinterpret_cast<const std::uint8_t*>(tile.data()), tile.size());
                ASSERT_TRUE(read) << at;
                EXPECT_EQ(read->pixels[0], 0u) << at;
            }
        }
    }
}

}  // namespace

namespace {

// An anti-aliased mask as a paint program leaves it: a disc of tile B in tile A, its rim in
// mixes whose red and green add up to 254 or 255 or far less, the areas inside and outside in
// keys and colours near them, and a blurred edge along the right side with a little blue in
// it. `between` counts the pixels of the rim and the blurred edge, which mix.
struct DrawnMask {
    Picture picture;
    int between = 0;
};

DrawnMask antiAliasedMask(int W, int H, int layer)
{
    constexpr Colour kRim[] = {rgb(91, 163, 0), rgb(246, 8, 0), rgb(130, 120, 0), rgb(20, 230, 0), rgb(200, 40, 6), rgb(60, 190, 3)};
    constexpr Colour kBlur[] = {rgb(195, 60, 2), rgb(135, 120, 2), rgb(75, 180, 2)};
    constexpr Colour kGreens[] = {greenKey, rgb(3, 250, 5), rgb(0, 247, 8)};
    constexpr Colour kReds[] = {redKey, rgb(254, 0, 0), rgb(247, 8, 8)};
    const double cx = W * 0.35 + layer, cy = H * 0.6, radius = H * 0.3;
    DrawnMask mask;
    mask.picture = makePicture(W, H, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const int n = (x * 5 + y * 3 + layer) % 6;
        if (d < radius - 0.7) return kGreens[n % 3];
        if (d <= radius + 0.7) return ++mask.between, kRim[n];
        if (x >= W - 3) return ++mask.between, kBlur[x - (W - 3)];
        return kReds[n % 3];
    });
    return mask;
}

// Opaque tiles A and B and the job's anti-aliased masks as PNG files; the masks' counts of
// pixels between red and green, mask by mask.
std::vector<int> writeAntiAliasedImages(int W, int H, bool isometric)
{
    const auto opaque = [](std::size_t) { return false; };
    writePng("a.png", makePicture(W, H, [](int x, int y) { return rgb(190 - 7 * x, 20 + 9 * y, 40); }), opaque);
    writePng("b.png", makePicture(W, H, [](int x, int y) { return rgb(10 + 5 * y, 240 - 6 * x, 90); }), opaque);
    std::vector<int> between;
    for (int layer = 0; layer < (isometric ? 3 : 2); ++layer) {
        const DrawnMask mask = antiAliasedMask(W, H, layer);
        writePng("mask" + std::to_string(layer) + ".png", mask.picture, opaque);
        between.push_back(mask.between);
    }
    return between;
}

// The pixels of a PNG file with alpha 0.
int transparentPixels(const std::string& path)
{
    const std::string bytes = fixtures::readFile(path);
    const std::optional<png_builder::Rgba8> read = png_builder::decodeRgba8({bytes.begin(), bytes.end()});
    if (!read) throw std::runtime_error("not a PNG file: " + path);
    int count = 0;
    for (std::size_t i = 3; i < read->rgba.size(); i += 4) count += read->rgba[i] == 0;
    return count;
}

constexpr Case kAntiAliasedCases[] = {{"square 13 x 13", 13, 13, false, 0}, {"isometric 18 x 9, row shift", 18, 9, true, 1}};

// With blend, an anti-aliased mask mixes wherever it is drawn: over two opaque tiles no pixel
// of any tile is left transparent, the rim's mixes of any sum and the near keys included.
TEST(BlendJob, AntiAliasedMasksWithBlendLeaveNoPixelEmpty)
{
    for (const Case& c : kAntiAliasedCases) {
        fixtures::TempDir dir;
        writeAntiAliasedImages(c.W, c.H, c.isometric);
        fixtures::writeFile("job.quilt.toml", tomlJob(c.isometric, c.rowShift, true));
        const ProgramRun run = batch({"--format", "png", "job.quilt.toml"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(fixtures::withoutSeamWarnings(run.err), "") << c.name;
        for (std::size_t n = 0; n < 12; ++n)
            EXPECT_EQ(transparentPixels(printedFolder(run) + "/" + tileName(n, ".png")), 0) << c.name << ", tile " << n;
    }
}

// Without blend the colours near a key are the key, and the mixes stay empty: each tile is
// empty at exactly its mask's pixels between red and green, whichever way it is turned, and
// the batch command and --check name each mask with its count.
TEST(BlendJob, AntiAliasedMasksWithoutBlendAreCountedInAWarning)
{
    for (const Case& c : kAntiAliasedCases) {
        fixtures::TempDir dir;
        const std::vector<int> between = writeAntiAliasedImages(c.W, c.H, c.isometric);
        fixtures::writeFile("job.quilt.toml", tomlJob(c.isometric, c.rowShift, false));
        const Result<JobSpec> job = readJob("job.quilt.toml");
        ASSERT_TRUE(job) << job.error;
        std::string warnings;
        static constexpr const char* kKeys[] = {"west", "south_west", "north_west"};
        for (std::size_t layer = 0; layer < between.size(); ++layer)
            warnings += "quiltforge-batch: warning: job.quilt.toml:9: terrain 2 masks." + std::string(kKeys[layer]) + ": 'mask" +
                        std::to_string(layer) + ".png' has " + std::to_string(between[layer]) +
                        " pixels between red and green, where the tiles stay empty: set blend = true to mix them\n";
        const ProgramRun run = batch({"--format", "png", "job.quilt.toml"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(fixtures::withoutSeamWarnings(run.err), warnings) << c.name;
        for (std::size_t n = 0; n < 12; ++n)
            EXPECT_EQ(transparentPixels(printedFolder(run) + "/" + tileName(n, ".png")), between[tileMaskLayer(*job, n)])
                << c.name << ", tile " << n;
        const ProgramRun check = batch({"--check", "job.quilt.toml"});
        EXPECT_EQ(fixtures::withoutSeamWarnings(check.err), warnings) << c.name;
    }
}

// A blend job's masks whose mixes add up to 255, none near a key, make the tiles they made
// before their colours were read: those of the same job with its masks taken as they are.
TEST(BlendJob, MixesThatAddUpTo255KeepTheirTiles)
{
    for (const Case& c : kCases) {
        fixtures::TempDir dir;
        writeImages(c.W, c.H, c.isometric);
        // Masks of the keys, mixes of every share from 9 to 246 and blue.
        for (int layer = 0; layer < (c.isometric ? 3 : 2); ++layer)
            writePng("mask" + std::to_string(layer) + ".png", makePicture(c.W, c.H, [&](int x, int y) {
                         const int v = (x * 7 + y * 3 + layer) % 5, red = 9 + (x * 53 + y * 29 + layer * 17) % 238;
                         return v == 0 ? redKey : v == 1 ? greenKey : v == 2 ? rgb(0, 0, 255) : rgb(red, 255 - red, 0);
                     }),
                     [](std::size_t) { return false; });
        fixtures::writeFile("job.quilt.toml", tomlJob(c.isometric, c.rowShift, true));
        const Result<JobSpec> job = readJob("job.quilt.toml");
        ASSERT_TRUE(job) << job.error;
        JobSpec asDrawn = *job;
        asDrawn.imageOrigins = {};
        const Result<LoadedJob> read = loadJob(*job), drawn = loadJob(asDrawn);
        ASSERT_TRUE(read && drawn) << c.name;
        for (std::size_t n = 0; n < 12; ++n)
            EXPECT_TRUE(read->cells[n].pixels == drawn->cells[n].pixels) << c.name << ", tile " << n;
    }
}

}  // namespace
