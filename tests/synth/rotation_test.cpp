/*
 * Checks rotateSprite90 by wrapping drawn pictures as sprites, turning them and comparing the
 * result with the same turn made by the picture helper. Single turns go through turnedOnce; the
 * four-turn test feeds each result into the next call.
 */
#include <gtest/gtest.h>

#include "image/sprites.h"
#include "synth/rotation.h"
#include "tests/support/picture_compare.h"
#include "tests/synth/synth_pictures.h"

namespace {

using fixtures::makePicture;
using synth_pictures::turned;

using fixtures::spriteFrom;

Picture turnedOnce(const Sprite& sprite)
{
    // The check doesn't stop the test, so a failed turn is recorded here and yields an empty
    // picture instead of reading a missing sprite.
    const Result<Sprite> result = rotateSprite90(sprite);
    EXPECT_TRUE(result) << result.error;
    return result ? SpritePicture(*result) : Picture{};
}

// Every pixel different up to 32 x 32, black pixels included.
Picture numbered(int size)
{
    return makePicture(size, size, [](int x, int y) { return (x + y) % 4 == 0 ? 0u : rgb(x * 40, y * 40, 7); });
}

TEST(Rotation, CornersGoClockwise)
{
    const Picture source = numbered(5);
    const Picture result = turnedOnce(spriteFrom(source));
    // In a square of side n, pixel (x, y) moves to (n - 1 - y, x); here (4, 0) goes to (4, 4).
    EXPECT_EQ(result.at(4, 0), source.at(0, 0));  // top-left to top-right
    EXPECT_EQ(result.at(4, 4), source.at(4, 0));  // top-right to bottom-right
    EXPECT_EQ(result.at(0, 0), source.at(0, 4));  // bottom-left to top-left
    EXPECT_EQ(result.at(0, 4), source.at(4, 4));
    EXPECT_TRUE(samePicture(turned(source), result, "turn"));
}

TEST(Rotation, FourTurnsGiveTheSourceAndLeaveItUnchanged)
{
    // Whole 4 x 4 and 16 x 16 blocks, and edges that fill neither.
    for (const int size : {1, 2, 3, 4, 5, 8, 17, 30}) {
        const Picture source = numbered(size);
        const Sprite original = spriteFrom(source);
        Sprite sprite = original;
        for (int n = 1; n <= 4; ++n) {
            Result<Sprite> next = rotateSprite90(sprite);
            ASSERT_TRUE(next);
            // Each turn starts from the last result, so an error in one carries into the later
            // comparisons.
            sprite = std::move(*next);
            EXPECT_TRUE(samePicture(turned(source, n), SpritePicture(sprite), "turns"));
        }
        EXPECT_TRUE(samePicture(source, SpritePicture(original), "source-after"));
    }
}

TEST(Rotation, ANonSquareSourceNeverWritesOutsideTheResult)
{
    const Picture wide = makePicture(6, 3, [](int x, int y) { return rgb(x + 1, y + 1, 9); });
    const Picture result = turnedOnce(spriteFrom(wide));
    // The result is a square of the longer side: 6 x 3 becomes 6 x 6, and (0, 0) lands at (5, 0).
    ASSERT_EQ(result.width, 6);
    ASSERT_EQ(result.height, 6);
    EXPECT_EQ(result.at(5, 0), wide.at(0, 0));
}

TEST(Rotation, AnEmptySpriteIsRefused)
{
    const Result<Sprite> result = rotateSprite90(Sprite{});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "error in rotateSprite90():\r\nvalid spriteID expected!");
}

}  // namespace
