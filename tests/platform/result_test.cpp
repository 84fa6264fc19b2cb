#include <gtest/gtest.h>

#include "platform/result.h"

namespace {

struct Point {
    int x = 0;
};

// Reading a failure as a value is a fault of the caller: a debug build stops at the read and
// names the failure it found, instead of reading an empty optional.
TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the read";
#else
    const Result<Point> failed = Failure{"can't load 'a.bmp'!"};
    const auto message = "Result: the value of a failure was read \\(the failure: can't load 'a.bmp'!\\)";
    EXPECT_DEATH(static_cast<void>(*failed), message);
    EXPECT_DEATH(static_cast<void>(failed->x), message);
    Result<Point> mutableFailed = Failure{"can't load 'a.bmp'!"};
    EXPECT_DEATH(static_cast<void>(*mutableFailed), message);
    EXPECT_DEATH(static_cast<void>(mutableFailed->x), message);
#endif
}

}  // namespace
