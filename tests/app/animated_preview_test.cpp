// The batch command's --preview of an animated set: an animated PNG whose frames, read back by
// the tests' own decoder, are the frames the preview window shows, each for its duration; a BMP
// of frame 0; a still set's PNG as plain as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/job_file.h"
#include "image/pixel_format.h"
#include "image/png_write.h"
#include "image/sprites.h"
#include "preview/frame_loop.h"
#include "preview/frame_picture.h"
#include "preview/preview_window.h"
#include "synth/colour_keys.h"
#include "synth/loaded_job.h"
#include "tests/support/apng_decode.h"
#include "tests/support/fixtures.h"
#include "tests/support/picture_compare.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_desktop.h"

namespace {

using fixtures::makePicture;

constexpr int kSide = 32;

// Water as a strip of four frames of 32 x 32, no symmetry, a red/blue pair that a swap shows;
// sand still; a third terrain over them when asked. The sand's border moves with the water.
void writeAnimatedJob(const std::string& path, const std::string& frameMs, bool third)
{
    fixtures::writeBmp("water.bmp", makePicture(4 * kSide, kSide, [](int x, int y) {
                           const int f = x / kSide, u = x % kSide;
                           return rgb(20 + 40 * f, 60 + (u + 2 * y + 7 * f) % 40, 200 - 5 * (u > y ? f : 0));
                       }));
    fixtures::writeBmp("sand.bmp", makePicture(kSide, kSide, [](int x, int y) { return rgb(210, 180 + (x * y) % 20, 120); }));
    fixtures::writeBmp("rock.bmp", makePicture(kSide, kSide, [](int x, int y) { return rgb(90 + x, 90, 100 + y); }));
    std::string text = "shape = \"square\"\noutput = \"out\"\nframe_ms = " + frameMs +
                       "\n[[terrain]]\ntile = \"water.bmp\"\nframes = 4\n"
                       "[[terrain]]\ntile = \"sand.bmp\"\nmasks = { generate = \"wavy\", seed = 3, animate = true }\n";
    if (third) text += "[[terrain]]\ntile = \"rock.bmp\"\nmasks = { generate = \"wavy\", seed = 5 }\n";
    fixtures::writeFile(path, text);
}

LoadedJob loaded(const std::string& path)
{
    Result<JobSpec> job = readJob(path);
    if (!job) throw std::runtime_error(job.error);
    Result<LoadedJob> made = loadJob(*job);
    if (!made) throw std::runtime_error(made.error);
    return std::move(*made);
}

// The window's frames of the set, one for each of its frames, in order, as the frame loop
// presents them on the scripted backend at 1:1.
std::vector<Picture> windowFrames(LoadedJob shown)
{
    scripted::reset();
    scripted::setFrameKeepLimit(64);
    Result<DrawingArea> area = openPreview();
    scripted::queueFrames(std::vector<scripted::FrameInput>(static_cast<std::size_t>(12 * shown.set.frames)));
    runFrameLoop(*area, shown, {});
    const std::vector<Picture>& presented = scripted::presentedFrames();
    // The first on black; the second is frame 0, then one a frame.
    return {presented.begin() + 1, presented.begin() + 1 + shown.set.frames};
}

// The decoded frame's part at (0, 0) of the window's size, as colours.
Picture windowPart(const apng_decode::DecodedFrame& frame, int width, int height)
{
    return makePicture(width, height, [&](int x, int y) {
        return colourFromPixel(frame.pixels[static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)] & 0xFFFFFF);
    });
}

std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    const std::string bytes = fixtures::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// Two terrains (the classic window, 1000 x 700) and three (the whole canvas, taller): F frames,
// each the window's frame, each with its duration, looping for ever, every frame whole and
// replacing the one before.
TEST(AnimatedPreview, TheBatchPreviewIsAnAnimatedPngOfTheWindowsFrames)
{
    const struct {
        const char* name;
        bool third;
        const char* frameMs;
        std::vector<int> durations;
    } cases[] = {
        {"two terrains", false, "[100, 250, 50, 400]", {100, 250, 50, 400}},
        {"three terrains", true, "120", {120, 120, 120, 120}},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        writeAnimatedJob("job.quilt.toml", c.frameMs, c.third);
        ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--preview", "preview.png", "job.quilt.toml"}).status, 0) << c.name;
        const apng_decode::DecodedApng file = apng_decode::decodeApng(fileBytes("preview.png"));
        ASSERT_EQ(file.error, "") << c.name;
        const LoadedJob shown = loaded("job.quilt.toml");
        ASSERT_EQ(shown.set.frames, 4) << c.name;
        ASSERT_EQ(file.frames.size(), 4u) << c.name;
        EXPECT_EQ(file.plays, 0u) << c.name;
        // The classic window's picture, or the whole canvas where the window would cut it.
        EXPECT_EQ(c.third, file.width * 10000 + file.height != 1000 * 10000 + 700) << c.name << ": " << file.width << " x " << file.height;
        const std::vector<Picture> window = windowFrames(shown);
        for (std::size_t f = 0; f < 4; ++f) {
            const apng_decode::DecodedFrame& frame = file.frames[f];
            EXPECT_EQ(frame.delayNumerator * 1000 / frame.delayDenominator, c.durations[f]) << c.name << " frame " << f;
            EXPECT_EQ(frame.width * 10000 + frame.height, file.width * 10000 + file.height) << c.name;
            EXPECT_EQ(frame.dispose * 10 + frame.blend, 0) << c.name;
            EXPECT_TRUE(samePicture(window[f], windowPart(frame, 1000, 700), std::string("apng-") + (c.third ? "3-" : "2-") + std::to_string(f)))
                << c.name << " frame " << f;
        }
        // The frames differ: it moves.
        EXPECT_NE(file.frames[0].pixels, file.frames[1].pixels) << c.name;
    }
}

// A BMP preview of the animated set is frame 0; a still set's PNG has no animation chunk.
TEST(AnimatedPreview, TheBmpPreviewIsFrameZeroAndAStillPngStaysPlain)
{
    fixtures::TempDir dir;
    writeAnimatedJob("job.quilt.toml", "150", false);
    ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--preview", "preview.bmp", "job.quilt.toml"}).status, 0);
    const Result<Sprite> bmp = LoadSpriteImage("preview.bmp");
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(samePicture(windowFrames(loaded("job.quilt.toml"))[0], SpritePicture(*bmp), "bmp-frame0"));

    fixtures::writeFile("still.quilt.toml", "shape = \"square\"\noutput = \"still\"\n[[terrain]]\ntile = \"sand.bmp\"\n"
                                            "[[terrain]]\ntile = \"rock.bmp\"\nmasks = { generate = \"wavy\", seed = 3 }\n");
    ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--preview", "still.png", "still.quilt.toml"}).status, 0);
    const std::string still = fixtures::readFile("still.png");
    EXPECT_EQ(still.find("acTL"), std::string::npos);
    DrawingArea area = *OpenDrawingArea(kPreviewWidth, kPreviewHeight);
    EXPECT_EQ(fileBytes("still.png"), encodePng(steadyFramePicture(area, loaded("still.quilt.toml"))));
}

}  // namespace
