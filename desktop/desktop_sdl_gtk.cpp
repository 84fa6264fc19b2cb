// The desktop backend of the program: SDL2 for the window, keyboard and presentation, GTK 3 for
// the job dialog and the message boxes.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/backend_stage.h"
#include "desktop/desktop.h"
#include "desktop/key_latches.h"
#include "platform/line_breaks.h"

namespace {

struct Desktop {
    BackendStage stage = BackendStage::fresh;
    bool gtkReady = false;
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    // Key presses are noted as they come: a quick tap never shows in SDL's state array.
    KeyLatches keys;
    // Mouse events are folded in here as the queue is read: the state of the next snapshot, with
    // what went down or up and the wheel steps since the last one.
    MouseSnapshot mouseComing;
    MouseSnapshot mouse;  // the last snapshot's
    Uint64 lastPresent = 0;
};

Desktop& desktop()
{
    static Desktop state;
    return state;
}

// PC set-1 scan codes 0..88 as SDL scan codes (0 where the code names no key we map).
constexpr std::array<SDL_Scancode, 89> kSetOneToSdl = {
    SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
    SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9,
    SDL_SCANCODE_0, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB,
    SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y,
    SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_RETURN, SDL_SCANCODE_LCTRL, SDL_SCANCODE_A,
    SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J,
    SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,
    SDL_SCANCODE_GRAVE, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_Z,
    SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,
    SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH, SDL_SCANCODE_RSHIFT,
    SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_LALT, SDL_SCANCODE_SPACE, SDL_SCANCODE_CAPSLOCK,
    SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5,
    SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10,
    SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
    SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
    SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
    SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_UNKNOWN,
    SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_F11, SDL_SCANCODE_F12};

// The keys with the E0 prefix that the preview uses, at their set-1 code plus 0x80.
struct ExtendedKey {
    int code;
    SDL_Scancode key;
};
constexpr std::array<ExtendedKey, 5> kExtendedKeys = {{{kScanRightCtrl, SDL_SCANCODE_RCTRL},
                                                       {kScanUp, SDL_SCANCODE_UP},
                                                       {kScanLeft, SDL_SCANCODE_LEFT},
                                                       {kScanRight, SDL_SCANCODE_RIGHT},
                                                       {kScanDown, SDL_SCANCODE_DOWN}}};

// The set-1 code of an SDL scan code; -1 for one we do not map.
int setOneCode(SDL_Scancode key)
{
    if (key == SDL_SCANCODE_UNKNOWN) return -1;
    for (std::size_t code = 0; code < kSetOneToSdl.size(); ++code)
        if (kSetOneToSdl[code] == key) return static_cast<int>(code);
    for (const ExtendedKey& extended : kExtendedKeys)
        if (extended.key == key) return extended.code;
    return -1;
}

// kMouseLeft, kMouseMiddle or kMouseRight; -1 for other buttons.
int mouseButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    default: return -1;
    }
}

// Folds one of the preview's mouse events into the coming snapshot.
void noteMouse(const SDL_Event& event)
{
    MouseSnapshot& m = desktop().mouseComing;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        m.x = event.motion.x;
        m.y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        m.x = event.button.x;
        m.y = event.button.y;
        if (const int b = mouseButton(event.button.button); b >= 0) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            m.down[b] = down;
            (down ? m.pressed : m.released)[b] = true;
        }
        break;
    case SDL_MOUSEWHEEL: {
        const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        m.wheelX += flip * event.wheel.x;
        m.wheelY += flip * event.wheel.y;
        break;
    }
    default: break;
    }
}

Uint32 mouseWindow(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return event.button.windowID;
    default: return event.wheel.windowID;
    }
}

// Notes key presses and mouse events for the preview window as they arrive, and keeps other
// input out of the queue. The preview's own key and mouse events stay in the queue, so that they
// end a wait at once; NextWindowEvent empties it in one go, so a queue full of motion never holds
// back a close request.
int filterEvent(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
        if (event->key.windowID != desktop().windowId) return 0;
        noteKeyPress(desktop().keys, setOneCode(event->key.keysym.scancode));
        return event->key.repeat == 0;
    case SDL_KEYUP:
        return event->key.windowID == desktop().windowId;
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
        if (mouseWindow(*event) != desktop().windowId) return 0;
        noteMouse(*event);
        return 1;
    case SDL_TEXTINPUT: case SDL_TEXTEDITING: case SDL_KEYMAPCHANGED:
        return 0;
    default:
        return 1;
    }
}

// Lets GTK finish closing a dialog; without this it stays on screen.
void pumpGtk()
{
    while (gtk_events_pending()) gtk_main_iteration();
}

void makeTransientForPreview(GtkWidget* widget, gpointer)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!desktop().window || !SDL_GetWindowWMInfo(desktop().window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    GdkWindow* preview =
        gdk_x11_window_foreign_new_for_display(gtk_widget_get_display(widget), info.info.x11.window);
    if (preview) gdk_window_set_transient_for(gtk_widget_get_window(widget), preview);
}

// After a dialog: input meant for it is not the preview's, and focus goes back to the preview
// (without a window manager nobody else gives it back).
void returnToPreview()
{
    if (!desktop().window) return;
    SDL_PumpEvents();
    desktop().keys.pressed.fill(false);
    desktop().mouseComing = MouseSnapshot{.x = desktop().mouseComing.x, .y = desktop().mouseComing.y};
    SDL_SetWindowInputFocus(desktop().window);
}

void copyToWindow(const Sprite& back)
{
    SDL_Surface* screen = desktop().window ? SDL_GetWindowSurface(desktop().window) : nullptr;
    if (!screen || !SpriteExists(back)) return;
    // SDL reads the back buffer where it is; the surface is only a description of it.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(back.pixels.data()),
                                                              back.width, back.height, 32, back.width * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (!picture) return;
    // Never stretched: the frame loop sizes the back buffer to the client area. A frame drawn
    // before a resize lands shows at its size for one frame.
    SDL_BlitSurface(picture, nullptr, screen, nullptr);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(desktop().window);
}

void addFileTypes(GtkFileChooser* chooser, const std::string& fileTypes)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = fileTypes.find('|', start);
        parts.push_back(fileTypes.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, parts[i].c_str());
        std::size_t from = 0;
        for (;;) {  // several patterns are separated by ";"
            const std::size_t semicolon = parts[i + 1].find(';', from);
            gtk_file_filter_add_pattern(filter, parts[i + 1].substr(from, semicolon - from).c_str());
            if (semicolon == std::string::npos) break;
            from = semicolon + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter);
        if (i == 0) gtk_file_chooser_set_filter(chooser, filter);
    }
}

// Without a window manager nobody gives a newly mapped box the keyboard, and
// gtk_window_present_with_time only asks for it once the window is already shown: take it
// here, when the box is viewable. A window manager that offers _NET_ACTIVE_WINDOW does this
// itself, so it is left alone.
gboolean focusWhenMapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window && GDK_IS_X11_WINDOW(window) &&
        !gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                             gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")))
        gdk_window_focus(window, GDK_CURRENT_TIME);
    return FALSE;
}

}  // namespace

bool StartDesktop()
{
    noteStart(desktop().stage, "SDL desktop");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // GTK would otherwise switch the C locale; SDL opens X11, so GTK must use it too.
    gtk_disable_setlocale();
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return false;
    desktop().gtkReady = true;
    return true;
}

void StopDesktop()
{
    noteStop(desktop().stage, "SDL desktop");
    if (desktop().gtkReady) pumpGtk();
    SDL_Quit();
}

std::string ChooseJobFile(const FileDialogSettings& settings)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(settings.title.c_str(), nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);  // Enter picks the name
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);

    const std::size_t slash = settings.defaultPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : settings.defaultPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? settings.defaultPath
                                                        : settings.defaultPath.substr(slash + 1);
    if (char* absolute = realpath(folder.empty() ? "/" : folder.c_str(), nullptr)) {
        gtk_file_chooser_set_current_folder(chooser, absolute);
        std::free(absolute);
    }
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    addFileTypes(chooser, settings.fileTypes);

    gtk_window_present_with_time(GTK_WINDOW(dialog), GDK_CURRENT_TIME);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    std::string chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* filename = gtk_file_chooser_get_filename(chooser)) {
            chosen = filename;
            g_free(filename);
        }
    }
    gtk_widget_destroy(dialog);
    pumpGtk();
    return chosen;
}

void ShowMessageBox(const std::string& title, const std::string& text)
{
    if (!desktop().gtkReady) {
        std::fprintf(stderr, "quiltforge: %s: %s\n", title.c_str(), withLineFeeds(text).c_str());
        return;
    }
    // User text is only ever an argument of "%s", never the format.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", withLineFeeds(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    if (desktop().window) SDL_PumpEvents();
    if (desktop().window && SDL_GetKeyboardFocus() == desktop().window)
        g_signal_connect(box, "realize", G_CALLBACK(makeTransientForPreview), nullptr);
    g_signal_connect(box, "map-event", G_CALLBACK(focusWhenMapped), nullptr);
    gtk_window_present_with_time(GTK_WINDOW(box), GDK_CURRENT_TIME);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    pumpGtk();
    returnToPreview();
}

WindowHandle CreateMainWindow(int x, int y, int innerWidth, int innerHeight,
                              const std::string& title, std::uint32_t style)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (style & kStyleSizingBorder) flags |= SDL_WINDOW_RESIZABLE;
    if (!(style & kStyleTitleBar)) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, innerWidth, innerHeight, flags);
    if (!window) return 0;
    Desktop& d = desktop();
    d.window = window;
    d.windowId = SDL_GetWindowID(window);
    SDL_StopTextInput();
    SDL_SetEventFilter(filterEvent, nullptr);
    // SDL places the client area; the outer frame's corner belongs at (x, y).
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0 && (top || left))
        SDL_SetWindowPosition(window, x + left, y + top);
    return d.windowId;
}

void CloseMainWindow()
{
    Desktop& d = desktop();
    if (!d.window) return;
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    d.windowId = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SetWindowTitle(const std::string& title)
{
    if (desktop().window) SDL_SetWindowTitle(desktop().window, title.c_str());
}

namespace {

WindowEvent windowEventOf(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) return WindowEvent::close;
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return WindowEvent::close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowEvent::repaint;
        default: break;
        }
    }
    return WindowEvent::other;
}

}  // namespace

WindowEvent NextWindowEvent()
{
    // Everything waiting, read without pumping again in between so that a stream of motion
    // cannot keep the loop here; the filter has already noted the input.
    SDL_PumpEvents();
    WindowEvent most = WindowEvent::none;
    std::array<SDL_Event, 256> batch;
    for (;;) {
        const int taken = SDL_PeepEvents(batch.data(), static_cast<int>(batch.size()), SDL_GETEVENT, SDL_FIRSTEVENT,
                                         SDL_LASTEVENT);
        for (int i = 0; i < taken; ++i) most = std::max(most, windowEventOf(batch[static_cast<std::size_t>(i)]));
        if (taken < static_cast<int>(batch.size())) break;
    }
    return most;
}

ClientSize WindowClientSize()
{
    ClientSize size;
    if (desktop().window) SDL_GetWindowSize(desktop().window, &size.width, &size.height);
    return size;
}

void PresentDrawingArea(const DrawingArea& area)
{
    Desktop& d = desktop();
    // Our own pacing: some renderers ignore vsync, and Xvfb would run at a thousand frames.
    const Uint64 gap = SDL_GetPerformanceFrequency() / 61;
    while (d.lastPresent != 0 && SDL_GetPerformanceCounter() - d.lastPresent < gap) {
        const Uint64 left = gap - (SDL_GetPerformanceCounter() - d.lastPresent);
        SDL_Delay(static_cast<Uint32>(left * 1000 / SDL_GetPerformanceFrequency()) + 1);
    }
    copyToWindow(area.backBuffer);
    d.lastPresent = SDL_GetPerformanceCounter();
}

void WaitForEvents(int milliseconds)
{
    // Blocks on the display connection; an event the filter lets through ends the wait.
    SDL_WaitEventTimeout(nullptr, milliseconds < 0 ? 0 : milliseconds);
}

std::int64_t NowMilliseconds()
{
    return static_cast<std::int64_t>(SDL_GetTicks64());
}

bool StartKeyboard()
{
    desktop().keys = KeyLatches{};
    return true;
}

void SnapshotKeys()
{
    Desktop& d = desktop();
    if (!d.window) {
        d.keys.haveSnapshot = false;
        return;
    }
    SDL_PumpEvents();
    // What went down or up and the wheel count from one snapshot to the next only.
    MouseSnapshot coming = d.mouseComing;
    d.mouseComing = MouseSnapshot{.x = coming.x, .y = coming.y};
    std::copy(std::begin(coming.down), std::end(coming.down), std::begin(d.mouseComing.down));
    if (SDL_GetKeyboardFocus() != d.window) {
        d.keys.haveSnapshot = false;
        d.mouse = MouseSnapshot{.x = coming.x, .y = coming.y};
        return;
    }
    // A click and its release between two snapshots still shows as down for one frame.
    for (int b = 0; b < 3; ++b) coming.down[b] = coming.down[b] || coming.pressed[b];
    d.mouse = coming;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    KeyStates downNow{};
    for (std::size_t code = 0; code < kSetOneToSdl.size(); ++code)
        downNow[code] = kSetOneToSdl[code] != SDL_SCANCODE_UNKNOWN && state[kSetOneToSdl[code]];
    for (const ExtendedKey& extended : kExtendedKeys)
        downNow[static_cast<std::size_t>(extended.code)] = state[extended.key] != 0;
    takeKeySnapshot(d.keys, downNow);
}

bool KeyIsDown(int scanCode)
{
    return keyIsDown(desktop().keys, scanCode);
}

const MouseSnapshot& MouseState()
{
    return desktop().mouse;
}

bool KeyWentUp(int scanCode)
{
    return keyWentUp(desktop().keys, scanCode);
}

bool CtrlDownAtPress(int scanCode)
{
    return ctrlDownAtPress(desktop().keys, scanCode);
}

void StopKeyboard()
{
    desktop().keys = KeyLatches{};
}

