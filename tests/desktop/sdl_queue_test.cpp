// The SDL backend's event queue, on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "desktop/desktop.h"

namespace {

struct DummyWindow {
    DummyWindow()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        handle = CreateMainWindow(30, 30, 1000, 700, "queue test", kStyleOverlappedWindow);
    }
    ~DummyWindow() { CloseMainWindow(); }
    WindowHandle handle;
};

SDL_Event motion(WindowHandle window, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

TEST(SdlQueue, AQueueFullOfMotionDoesNotHoldBackACloseRequest)
{
    DummyWindow window;
    ASSERT_NE(window.handle, 0u);
    StartKeyboard();
    int pushed = 0;
    for (int i = 0; i < 20000; ++i) {
        SDL_Event event = motion(window.handle, i % 1000, i % 700);
        pushed += SDL_PushEvent(&event) == 1;
    }
    ASSERT_GT(pushed, 10000);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window.handle;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    SDL_Event more = motion(window.handle, 123, 456);
    ASSERT_EQ(SDL_PushEvent(&more), 1);
    // One frame's look at the queue finds the close request, and leaves nothing behind it.
    EXPECT_EQ(NextWindowEvent(), WindowEvent::close);
    EXPECT_EQ(NextWindowEvent(), WindowEvent::none);
    // All the motion folds into one pointer position, the last.
    SnapshotKeys();
    EXPECT_EQ(MouseState().x, 123);
    EXPECT_EQ(MouseState().y, 456);
    StopKeyboard();
}

SDL_Event windowEvent(WindowHandle window, Uint8 which)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = which;
    return event;
}

// All that waits is taken at once and answered by its weightiest: a close request over a
// repaint, a repaint over anything else, in whatever order they came.
TEST(SdlQueue, TheWeightiestEventWaitingIsTheAnswer)
{
    DummyWindow window;
    ASSERT_NE(window.handle, 0u);
    StartKeyboard();
    const SDL_Event move = motion(window.handle, 3, 4), exposed = windowEvent(window.handle, SDL_WINDOWEVENT_EXPOSED),
                    resized = windowEvent(window.handle, SDL_WINDOWEVENT_SIZE_CHANGED),
                    close = windowEvent(window.handle, SDL_WINDOWEVENT_CLOSE), quit = [] {
                        SDL_Event event{};
                        event.type = SDL_QUIT;
                        return event;
                    }();
    const struct {
        const char* name;
        std::vector<SDL_Event> queued;
        WindowEvent answer;
    } cases[] = {
        {"nothing", {}, WindowEvent::none},
        {"motion only", {move, move}, WindowEvent::other},
        {"exposed after motion", {move, exposed, move}, WindowEvent::repaint},
        {"resized", {resized}, WindowEvent::repaint},
        {"close before a repaint", {close, exposed, move}, WindowEvent::close},
        {"close after a repaint", {resized, move, close}, WindowEvent::close},
        {"quit", {move, quit}, WindowEvent::close},
    };
    NextWindowEvent();  // what the window's making left in the queue
    for (const auto& c : cases) {
        for (SDL_Event event : c.queued) ASSERT_EQ(SDL_PushEvent(&event), 1) << c.name;
        EXPECT_EQ(NextWindowEvent(), c.answer) << c.name;
        EXPECT_EQ(NextWindowEvent(), WindowEvent::none) << c.name << ": something left behind";
    }
    StopKeyboard();
}

// The dummy driver gives no window the keyboard, so only the pointer shows in a snapshot here.
TEST(SdlQueue, AnotherWindowsMotionIsNotThePreviews)
{
    DummyWindow window;
    ASSERT_NE(window.handle, 0u);
    StartKeyboard();
    SDL_Event own = motion(window.handle, 10, 20), other = motion(window.handle + 1, 500, 500);
    SDL_PushEvent(&own);
    SDL_PushEvent(&other);
    EXPECT_EQ(NextWindowEvent(), WindowEvent::other);
    SnapshotKeys();
    EXPECT_EQ(MouseState().x, 10);
    EXPECT_EQ(MouseState().y, 20);
    StopKeyboard();
}

// The SDL backend keeps the order of its start and stop as every backend does: here without a
// display, where the start fails, and a second one is still a mistake.
TEST(SdlQueueDeathTest, TheSdlDesktopStartsOnceAndStopsOnce)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the order";
#else
    EXPECT_DEATH(StopDesktop(), "SDL desktop: StopDesktop called without StartDesktop");
    EXPECT_DEATH(
        {
            static_cast<void>(StartDesktop());
            static_cast<void>(StartDesktop());
        },
        "SDL desktop: StartDesktop called a second time");
#endif
}

}  // namespace
