// A desktop backend starts once and stops once: every other order ends a debug build with one
// line, on the scripted backend the tests link (reset() makes it fresh again).
#include <gtest/gtest.h>

#include <functional>

#include "desktop/desktop.h"
#include "tests/support/scripted_desktop.h"

namespace {

#ifndef NDEBUG
void start()
{
    static_cast<void>(StartDesktop());
}
#endif

TEST(BackendStageDeathTest, ADesktopStartsOnceAndStopsOnce)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the order";
#else
    const struct {
        const char* name;
        std::function<void()> calls;
        const char* message;  // nullptr: the calls are in order
    } cases[] = {
        {"a start and a stop", [] { start(); StopDesktop(); }, nullptr},
        {"a start and a stop, then a fresh backend's", [] { start(); StopDesktop(); scripted::reset(); start(); StopDesktop(); },
         nullptr},
        {"a second start", [] { start(); start(); }, "scripted desktop: StartDesktop called a second time"},
        {"a start after the stop", [] { start(); StopDesktop(); start(); }, "scripted desktop: StartDesktop called a second time"},
        {"a stop without a start", [] { StopDesktop(); }, "scripted desktop: StopDesktop called without StartDesktop"},
        {"a second stop", [] { start(); StopDesktop(); StopDesktop(); }, "scripted desktop: StopDesktop called a second time"},
    };
    for (const auto& c : cases) {
        scripted::reset();
        if (c.message) {
            EXPECT_DEATH(c.calls(), c.message) << c.name;
        } else {
            c.calls();
        }
    }
    scripted::reset();
#endif
}

}  // namespace
