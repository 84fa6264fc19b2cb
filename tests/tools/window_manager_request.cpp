// Asks the window manager to close or maximise a window, by the requests its own buttons stand
// for (_NET_CLOSE_WINDOW, _NET_WM_STATE), sent to the root window as a pager does: no click at
// a place that depends on the frame's theme.
// Usage: window_manager_request close|maximise WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool maximise = argc == 3 && std::strcmp(argv[1], "maximise") == 0;
    Display* display = close || maximise ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        std::fputs("usage: window_manager_request close|maximise WINDOW-ID (with DISPLAY set)\n", stderr);
        return 2;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(argv[2], nullptr, 0);
    event.xclient.format = 32;
    if (close) {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // from a pager: the user asked
    } else {
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 2;
    }
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
