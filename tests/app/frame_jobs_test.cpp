// Jobs that move: the TOML keys (a terrain's frames, frame_ms, drawn masks' frames, generated
// masks' animate and frames) with their one-line mistakes and their good forms, the rule that
// makes the set's frames the least common multiple of its counts and its limit, a strip whose
// width is not its frames', and the batch command's atlas limit with frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/job_file.h"
#include "synth/generated_masks.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using fixtures::writeFile;

// Writes the text to a fixed relative name in the current directory and reads it back. Each call
// overwrites the last job, so a test can run many texts in one TempDir, and the fixed name is why
// each expected message starts with "moving.quilt.toml". The tests that call this write no
// pictures, and the good jobs still succeed, so a result here rests on the job text alone.
Result<JobSpec> readText(const std::string& text)
{
    writeFile("moving.quilt.toml", text);
    return readJob("moving.quilt.toml");
}

// Runs the batch program itself, so a test sees what a user does: the exit status and the error
// output. The job file has to be on disk before the call, under the relative name passed in the
// arguments.
ProgramRun batch(const std::vector<std::string>& arguments)
{
    return runProgram(QF_BATCH_PROGRAM, arguments);
}

const std::string kHead = "shape = \"square\"\n";
// Terrain 1 a strip of `frames` (a still tile without), from line 2 on.
std::string water(int frames = 0)
{
    return "[[terrain]]\ntile = \"water.bmp\"\n" + (frames ? "frames = " + std::to_string(frames) + "\n" : std::string());
}
// Terrain 2 with generated masks of `masks` ("wavy" and more).
std::string sand(const std::string& masks = "generate = \"wavy\"", const std::string& more = "")
{
    return "[[terrain]]\ntile = \"sand.bmp\"\n" + more + "masks = { " + masks + " }\n";
}
// The inside of a masks table without its braces, so that a case can add ", frames = 4" before
// sand() closes it.
const std::string kDrawn = "west = \"w.bmp\", south_west = \"s.bmp\"";

TEST(FrameJobs, EachMistakeIsOneLineWithItsLine)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        std::string message;  // after "moving.quilt.toml"
    } cases[] = {
        {"frames 0", kHead + water(0) + "frames = 0\n" + sand(), ":4: terrain 1 frames must be a whole number from 1 to 64, not 0"},
        {"frames 65", kHead + water(65) + sand(), ":4: terrain 1 frames must be a whole number from 1 to 64, not 65"},
        {"frames as text", kHead + water() + "frames = \"4\"\n" + sand(), ":4: terrain 1 frames must be a whole number from 1 to 64, not \"4\""},
        {"frames not whole", kHead + water() + "frames = 2.5\n" + sand(),
         ":4: terrain 1 frames must be a whole number from 1 to 64, not a floating-point number"},
        {"an upper terrain's frames 65", kHead + water() + sand() + "[[terrain]]\ntile = \"rock.bmp\"\nframes = 65\n",
         ":9: terrain 3 frames must be a whole number from 1 to 64, not 65"},
        {"drawn masks' frames 0", kHead + water(4) + sand(kDrawn + ", frames = 0"), ":7: terrain 2 masks.frames must be a whole number from 1 to 64, not 0"},
        {"drawn masks' frames 65", kHead + water(4) + sand(kDrawn + ", frames = 65"), ":7: terrain 2 masks.frames must be a whole number from 1 to 64, not 65"},
        {"generated masks' frames without animate", kHead + water(4) + sand("generate = \"wavy\", frames = 4"),
         ":7: terrain 2 masks.frames is for a border that moves: add animate = true"},
        {"animate beside masks, not in them", kHead + water(4) + sand("generate = \"wavy\"", "animate = true\n"),
         ":7: terrain 2: unknown key animate (a key of generated masks: write it inside masks = { generate = ... })"},
        {"a moving border of 1 frame", kHead + water(4) + sand("generate = \"wavy\", animate = true, frames = 1"),
         ":7: terrain 2 masks.frames must be a whole number from 2 to 64, not 1"},
        {"a moving border of 65 frames", kHead + water() + sand("generate = \"ragged\", animate = true, frames = 65"),
         ":6: terrain 2 masks.frames must be a whole number from 2 to 64, not 65"},
        {"animate not true or false", kHead + water() + sand("generate = \"wavy\", animate = 1"),
         ":6: terrain 2 masks.animate must be true or false, not 1"},
        {"frame_ms on a still set", kHead + "frame_ms = 100\n" + water() + sand(),
         ":2: frame_ms is for a set that moves: no terrain has frames and no border animates"},
        {"frame_ms listing too few", kHead + "frame_ms = [100, 200]\n" + water(4) + sand(),
         ":2: frame_ms lists 2 durations for the set's 4 frames (terrain 1 frames = 4): one for each, or one number for all"},
        {"frame_ms listing too many", kHead + "frame_ms = [1, 2, 3]\n" + water(2) + sand(),
         ":2: frame_ms lists 3 durations for the set's 2 frames (terrain 1 frames = 2): one for each, or one number for all"},
        {"frame_ms 0", kHead + "frame_ms = 0\n" + water(4) + sand(), ":2: frame_ms must be a whole number from 1 to 65535, not 0"},
        {"frame_ms past 65535", kHead + "frame_ms = 65536\n" + water(4) + sand(), ":2: frame_ms must be a whole number from 1 to 65535, not 65536"},
        {"frame_ms as text", kHead + "frame_ms = \"150\"\n" + water(4) + sand(), ":2: frame_ms must be a whole number from 1 to 65535, not \"150\""},
        {"a listed duration of 0", kHead + "frame_ms = [100, 0]\n" + water(2) + sand(),
         ":2: frame_ms[2] must be a whole number from 1 to 65535, not 0"},
        {"a listed duration not whole", kHead + "frame_ms = [100.5, 100]\n" + water(2) + sand(),
         ":2: frame_ms[1] must be a whole number from 1 to 65535, not a floating-point number"},
        {"frame_ms in a terrain", kHead + water(4) + "frame_ms = 100\n" + sand(),
         ":5: terrain 1: unknown key frame_ms (a key of the whole job: write it above the first [[terrain]], or TOML gives it to the "
         "table above it)"},
        // The least common multiple of 5, 7 and 9 frames.
        {"more frames than a set has", kHead + water(5) + sand("generate = \"wavy\", animate = true, frames = 9", "frames = 7\n"),
         ":1: the set would have 315 frames, the least common multiple of 5, 7 and 9, and a set has at most 64"},
        // Drawn mask strips count as tiles do; a count twice is named once.
        {"mask strips in the multiple", kHead + water(7) + sand(kDrawn + ", frames = 12") + "[[terrain]]\ntile = \"rock.bmp\"\nframes = 12\n",
         ":1: the set would have 84 frames, the least common multiple of 7 and 12, and a set has at most 64"},
    };
    // The checks in this loop are EXPECT and not ASSERT, so one wrong message does not hide the
    // cases after it; the case's name tells them apart.
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(c.text);
        EXPECT_FALSE(job) << c.name;
        EXPECT_EQ(job.error, "moving.quilt.toml" + c.message) << c.name;
        // The comparison above would pass if an expected text held a line break too; this check
        // keeps the one-line rule apart from the wording in the table.
        EXPECT_EQ(job.error.find_first_of("\r\n"), std::string::npos) << c.name;
    }
}

// Counts up to 64 each on eight terrains, their tiles' and their drawn masks': their multiple
// is far past what 64 bits hold, and the job is refused with the counts named, as any other
// multiple past the limit.
TEST(FrameJobs, AMultipleOfManyLargeCountsIsRefusedNotOverflowed)
{
    TempDir dir;
    // Fifteen different primes, so their least common multiple is their full product, about 3.9 *
    // 10^21, where 64 bits end near 1.8 * 10^19. Each count is within the limit of 64, so only the
    // multiple can be refused. A repeated or composite number here could shrink the multiple and
    // weaken the test.
    const int tiles[] = {61, 59, 53, 47, 43, 41, 37, 31}, masks[] = {0, 29, 23, 19, 17, 13, 11, 7};
    std::string text = kHead;
    for (int t = 0; t < 8; ++t) {
        text += "[[terrain]]\ntile = \"t" + std::to_string(t) + ".bmp\"\nframes = " + std::to_string(tiles[t]) + "\n";
        // The first terrain gets no masks; the 0 at the front of `masks` only keeps both arrays on
        // the same index.
        if (t > 0) text += "masks = { " + kDrawn + ", frames = " + std::to_string(masks[t]) + " }\n";
    }
    const Result<JobSpec> job = readText(text);
    ASSERT_FALSE(job);
    // The message gives a bound, 1048576, in place of the exact multiple, and lists the counts in
    // rising order although the job has them falling, with tiles and masks mixed.
    EXPECT_EQ(job.error,
              "moving.quilt.toml:1: the set would have more than 1048576 frames, the least common multiple of 7, 11, 13, 17, 19, 23, 29, 31, "
              "37, 41, 43, 47, 53, 59 and 61, and a set has at most 64");
}

// Follows the counts from the text to the set's frames. A strip of 4 with a border loop of 6 gives
// 12 frames and so 12 durations. A moving border without a count of its own follows the strips, 6
// for a strip of 6, and takes 8 when nothing else moves.
TEST(FrameJobs, TheGoodFormsSayTheSetsFramesAndDurations)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        int frames;
        // One entry for each frame of the set, not of a strip; a still job has an empty list, not
        // a single 150.
        std::vector<int> durations;
        // One entry for each terrain, starting with terrain 1, where 1 means still. Generated
        // masks count as 1 here even when they move, since their loop is held in `border`.
        std::vector<int> tileStrips, maskStrips;
        int border;  // the moving border's loop; 0: the border does not move
    } cases[] = {
        {"a strip of 4, 150 ms a frame by default", kHead + water(4) + sand(), 4, {150, 150, 150, 150}, {4, 1}, {1, 1}, 0},
        {"frame_ms as one number", kHead + "frame_ms = 90\n" + water(3) + sand(), 3, {90, 90, 90}, {3, 1}, {1, 1}, 0},
        {"frame_ms as a list", kHead + "frame_ms = [10, 20, 65535]\n" + water(3) + sand(), 3, {10, 20, 65535}, {3, 1}, {1, 1}, 0},
        {"strips of 2 and 3 make 6", kHead + water(2) + sand("generate = \"wavy\"", "frames = 3\n"), 6, std::vector<int>(6, 150), {2, 3}, {1, 1}, 0},
        {"frames = 1 is a still tile", kHead + water(1) + sand("generate = \"wavy\"", "frames = 2\n"), 2, {150, 150}, {1, 2}, {1, 1}, 0},
        {"a moving border takes the strips' count", kHead + water(6) + sand("generate = \"wavy\", animate = true"), 6, std::vector<int>(6, 150),
         {6, 1}, {1, 1}, 6},
        {"a moving border alone takes 8", kHead + water() + sand("generate = \"straight\", animate = true"), 8, std::vector<int>(8, 150), {1, 1},
         {1, 1}, 8},
        {"a border's own count in the multiple", kHead + water(4) + sand("generate = \"ragged\", animate = true, frames = 6"), 12,
         std::vector<int>(12, 150), {4, 1}, {1, 1}, 6},
        {"a border that does not move", kHead + water(4) + sand("generate = \"wavy\", animate = false"), 4, std::vector<int>(4, 150), {4, 1},
         {1, 1}, 0},
        {"drawn masks of 4 frames", kHead + "frame_ms = 40\n" + water(2) + sand(kDrawn + ", frames = 4"), 4, {40, 40, 40, 40}, {2, 1}, {1, 4}, 0},
        {"64 frames, the most", kHead + water(64) + sand(), 64, std::vector<int>(64, 150), {64, 1}, {1, 1}, 0},
        {"a still job", kHead + water() + sand(), 1, {}, {1, 1}, {1, 1}, 0},
    };
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(c.text);
        // ASSERT, because the lines below read through the job, which a refused text does not
        // give.
        ASSERT_TRUE(job) << c.name << ": " << job.error;
        const JobFrames& frames = job->frames;
        EXPECT_EQ(frames.count, c.frames) << c.name;
        EXPECT_EQ(frames.durationsMs, c.durations) << c.name;
        EXPECT_EQ(frames.tileStrips, c.tileStrips) << c.name;
        EXPECT_EQ(frames.maskStrips, c.maskStrips) << c.name;
        // A job without generated masks may pass only where no moving border is expected. Without
        // this line the block below would be skipped and a lost border would go unnoticed.
        ASSERT_TRUE(job->generatedMasks || c.border == 0) << c.name;
        if (job->generatedMasks) {
            EXPECT_EQ(job->generatedMasks->animate, c.border > 0) << c.name;
            // For a border that stands still its frame count is left unchecked, so the test sets
            // no rule for that value.
            if (c.border > 0) {
                EXPECT_EQ(job->generatedMasks->frames, c.border) << c.name;
            }
        }
    }
}

// Strips that are not their frames' width are named with the key that made them strips, and a
// strip whose frames are not tile A's size says the file's size and its frames'; each message is
// the batch command's one line.
TEST(FrameJobs, AStripWhoseWidthIsNotItsFramesIsNamed)
{
    TempDir dir;
    const auto flat = [](int W, int H, Colour colour) { return fixtures::makePicture(W, H, [=](int, int) { return colour; }); };
    // The widths are picked against the frame counts below: 100 pixels in 3 frames leave 1 over.
    fixtures::writeBmp("water.bmp", flat(100, 32, rgb(20, 60, 200)));
    fixtures::writeBmp("sand.bmp", flat(32, 32, rgb(220, 200, 120)));
    // 71 pixels in 2 frames leave 1 over, while s.bmp beside it divides into two frames of 32 x
    // 32, so only masks.west is at fault.
    fixtures::writeBmp("w.bmp", flat(71, 32, rgb(255, 0, 0)));
    // Serves as a mask and as a terrain tile: in 4 frames its 64 pixels divide evenly, but into
    // frames of 16 x 32, which are neither square nor tile A's size.
    fixtures::writeBmp("s.bmp", flat(64, 32, rgb(0, 255, 0)));
    fixtures::writeBmp("rock.bmp", flat(64, 32, rgb(90, 90, 90)));
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"tile A of 100 pixels in 3 frames", kHead + "output = \"out\"\n" + water(3) + sand(),
         "moving.quilt.toml:4: terrain 1 tile: 'water.bmp' is 100 x 32, not 3 frames of one width side by side"},
        {"a mask of 71 pixels in 2 frames", kHead + "output = \"out\"\n[[terrain]]\ntile = \"sand.bmp\"\n" + sand(kDrawn + ", frames = 2"),
         "moving.quilt.toml:7: terrain 2 masks.west: 'w.bmp' is 71 x 32, not 2 frames of one width side by side"},
        // A strip whose frames are not tile A's size, or not square: the file's size and its frames'.
        {"terrain 2's frames narrower than tile A", kHead + "output = \"out\"\n[[terrain]]\ntile = \"sand.bmp\"\n" + sand(kDrawn, "frames = 4\n"),
         "moving.quilt.toml:6: terrain 2 tile: 'sand.bmp' is 32 x 32 (4 frames of 8 x 32), tile A 'sand.bmp' is 32 x 32: every terrain's "
         "tile needs tile A's size"},
        {"terrain 3's frames wider than tile A", kHead + "output = \"out\"\n[[terrain]]\ntile = \"sand.bmp\"\n" + sand() +
                                                      "[[terrain]]\ntile = \"rock.bmp\"\nframes = 1\n",
         "moving.quilt.toml:9: terrain 3 tile: 'rock.bmp' is 64 x 32, tile A 'sand.bmp' is 32 x 32: every terrain's tile needs tile A's size "
         "(for a strip of 2 frames side by side, say frames = 2 in its [[terrain]])"},
        {"terrain 3 in 2 frames", kHead + "output = \"out\"\n[[terrain]]\ntile = \"sand.bmp\"\n" + sand() + "[[terrain]]\ntile = \"s.bmp\"\nframes = 4\n",
         "moving.quilt.toml:9: terrain 3 tile: 's.bmp' is 64 x 32 (4 frames of 16 x 32), tile A 'sand.bmp' is 32 x 32: every terrain's tile "
         "needs tile A's size"},
        {"tile A's frames not square", kHead + "output = \"out\"\n[[terrain]]\ntile = \"s.bmp\"\nframes = 4\n" + sand(),
         "moving.quilt.toml:4: terrain 1 tile: 's.bmp' is 64 x 32 (4 frames of 16 x 32): a square job needs square frames (frames = 4 "
         "cuts every file of the terrain's tile list)"},
    };
    for (const auto& c : cases) {
        writeFile("moving.quilt.toml", c.text);
        const ProgramRun run = batch({"--tiled", "moving.quilt.toml"});
        EXPECT_EQ(run.status, 1) << c.name;
        // Compares the whole error output, so a second line or a further message fails the case as
        // well.
        EXPECT_EQ(run.err, "quiltforge-batch: " + c.message + "\n") << c.name;
        // The folder is shared by all cases, so an "out" left by one of them would fail the later
        // ones too.
        EXPECT_FALSE(fs::exists("out")) << c.name;
    }
}

// Too big an atlas of frames is refused once tile A's size is known, before terrain 3's tile is
// read (it is not there) and before any folder, with the set's frames and the atlas's size; a
// set of two terrains too, which has the twelve tiles but whose atlas is its frames'.
TEST(FrameJobs, TooBigAnAtlasOfFramesIsRefusedBeforeAnythingIsMade)
{
    TempDir dir;
    // 32 frames of 256 x 256 side by side, 8192 pixels wide. x / 256 is the frame's number, 0 to
    // 31, so green runs from 0 to 248 and each frame has its own colour.
    fixtures::writeBmp("water.bmp", fixtures::makePicture(256 * 32, 256, [](int x, int) { return rgb(20, x / 256 * 8, 200); }));
    fixtures::writeBmp("sand.bmp", fixtures::makePicture(256, 256, [](int, int) { return rgb(220, 200, 120); }));
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        // With two terrains a frame takes 1024 x 1024 pixels, 4 tiles of 256 each way, and 32 of
        // them make 32768, twice the limit. The 32 frames are within the set's limit of 64, so it
        // is the atlas that is refused.
        std::string message;
    } cases[] = {
        {"two terrains, the map editors' files", kHead + "output = \"out\"\n" + water(32) + sand(), {"--tiled"},
         "a set of 2 terrains in 32 frames with tiles of 256 x 256 makes an atlas of 32768 x 1024 pixels, and an atlas is at most "
         "16384 x 16384."},
        {"two terrains, with a preview: the job loaded whole", kHead + "output = \"out\"\n" + water(32) + sand(), {"--tiled", "--preview", "p.bmp"},
         "a set of 2 terrains in 32 frames with tiles of 256 x 256 makes an atlas of 32768 x 1024 pixels, and an atlas is at most "
         "16384 x 16384."},
        {"two terrains, the cells", kHead + "output = \"out\"\n" + water(32) + sand(), {"--godot", "--cells"},
         "a set of 2 terrains in 32 frames with tiles of 256 x 256 makes an atlas of 32768 x 1024 pixels, and an atlas is at most "
         "16384 x 16384."},
        {"three terrains, in 2 variants", kHead + "output = \"out\"\nvariants = 2\n" + water(32) + sand() + "[[terrain]]\ntile = \"gone.bmp\"\n",
         {},
         "a set of 3 terrains in 2 variants of 32 frames with tiles of 256 x 256 makes an atlas of 73728 x 4608 pixels, and an atlas is "
         "at most 16384 x 16384."},
    };
    for (const auto& c : cases) {
        writeFile("moving.quilt.toml", c.text);
        // A copy, since the options belong to a const case; the job file goes last, after options
        // such as --preview that take a value.
        std::vector<std::string> arguments = c.options;
        arguments.push_back("moving.quilt.toml");
        const ProgramRun run = batch(arguments);
        EXPECT_EQ(run.status, 1) << c.name;
        // Looks for the message inside the output, not for the whole output, so text around it is
        // left open.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        // Terrain 3's picture does not exist, so its name in the output would mean the tiles were
        // read before the atlas's size was checked.
        EXPECT_EQ(run.err.find("gone"), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists("out")) << c.name;
        EXPECT_FALSE(fs::exists("p.bmp")) << c.name;
    }
}

}  // namespace
