// The desktop backend of the program on Windows: a Win32 window presented with GDI's
// StretchDIBits, the keyboard from the window's own key messages, GetSaveFileNameW for the job
// and MessageBoxW for messages. Text is UTF-16 at every call.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <string>

#include "desktop/backend_stage.h"
#include "desktop/desktop.h"
#include "desktop/key_latches.h"
#include "platform/line_breaks.h"
#include "platform/utf16.h"

namespace {

constexpr wchar_t kWindowClass[] = L"quiltforge preview";

struct Desktop {
    BackendStage stage = BackendStage::fresh;
    bool started = false;  // StartDesktop succeeded: what StopDesktop takes down
    bool timerPeriodSet = false;
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    std::deque<WindowEvent> windowEvents;  // close and repaint requests, oldest first
    // Presses are noted as they come: a quick tap may go down and up between two snapshots.
    KeyLatches keys;
    // By set-1 scan code, from the preview's own key messages: a key pressed while a dialog had
    // the keyboard is never down here, so its release over the preview does not count.
    KeyStates down{};
    // Mouse messages are folded in here as they are dispatched: the state of the next snapshot,
    // with what went down or up and the wheel since the last one.
    MouseSnapshot mouseComing;
    MouseSnapshot mouse;  // the last snapshot's
    int wheelPartX = 0, wheelPartY = 0;  // wheel deltas short of a whole step (120)
    LARGE_INTEGER frequency{};
    LARGE_INTEGER lastPresent{};
};

Desktop& desktop()
{
    static Desktop state;
    return state;
}

// The set-1 scan code of a key message; extended keys (arrows, right Ctrl, ...) share their
// codes with the keypad, so they are told apart by 0x80 over their code.
int scanCodeOf(LPARAM flags)
{
    const int code = static_cast<int>((flags >> 16) & 0x7F);
    return flags & (LPARAM{1} << 24) ? code + 0x80 : code;
}

// The pointer of a mouse message, in client pixels (signed: a captured drag goes outside).
void notePointer(LPARAM lParam)
{
    desktop().mouseComing.x = static_cast<short>(LOWORD(lParam));
    desktop().mouseComing.y = static_cast<short>(HIWORD(lParam));
}

void noteButton(HWND window, int button, bool down, LPARAM lParam)
{
    MouseSnapshot& m = desktop().mouseComing;
    notePointer(lParam);
    m.down[button] = down;
    (down ? m.pressed : m.released)[button] = true;
    // A drag that leaves the window still reports its motion and its release.
    if (down)
        SetCapture(window);
    else if (!m.down[kMouseLeft] && !m.down[kMouseMiddle] && !m.down[kMouseRight])
        ReleaseCapture();
}

// Whole steps of 120 from a wheel's deltas, the rest kept for the next message.
int wheelSteps(int& part, int delta)
{
    part += delta;
    const int steps = part / WHEEL_DELTA;
    part -= steps * WHEEL_DELTA;
    return steps;
}

void queueWindowEvent(WindowEvent event)
{
    std::deque<WindowEvent>& events = desktop().windowEvents;
    // One repaint waiting is as good as many.
    if (event == WindowEvent::repaint && !events.empty() && events.back() == WindowEvent::repaint) return;
    events.push_back(event);
}

void forgetKeys()
{
    Desktop& d = desktop();
    d.down.fill(false);
    d.keys.pressed.fill(false);
    d.mouseComing = MouseSnapshot{.x = d.mouseComing.x, .y = d.mouseComing.y};
    d.wheelPartX = d.wheelPartY = 0;
}

LRESULT CALLBACK previewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Desktop& d = desktop();
    switch (message) {
    case WM_CLOSE:  // a close request; the window stays until the program closes it
        queueWindowEvent(WindowEvent::close);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        queueWindowEvent(WindowEvent::repaint);
        return 0;
    }
    case WM_ERASEBKGND:  // the next frame covers the whole client area
        return 1;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) queueWindowEvent(WindowEvent::repaint);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (const int code = scanCodeOf(lParam); code >= 0) {
            d.down[static_cast<std::size_t>(code)] = true;
            noteKeyPress(d.keys, code);
        }
        return message == WM_SYSKEYDOWN ? DefWindowProcW(window, message, wParam, lParam) : 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (const int code = scanCodeOf(lParam); code >= 0) d.down[static_cast<std::size_t>(code)] = false;
        return message == WM_SYSKEYUP ? DefWindowProcW(window, message, wParam, lParam) : 0;
    case WM_MOUSEMOVE:
        notePointer(lParam);
        return 0;
    case WM_LBUTTONDOWN: noteButton(window, kMouseLeft, true, lParam); return 0;
    case WM_LBUTTONUP: noteButton(window, kMouseLeft, false, lParam); return 0;
    case WM_MBUTTONDOWN: noteButton(window, kMouseMiddle, true, lParam); return 0;
    case WM_MBUTTONUP: noteButton(window, kMouseMiddle, false, lParam); return 0;
    case WM_RBUTTONDOWN: noteButton(window, kMouseRight, true, lParam); return 0;
    case WM_RBUTTONUP: noteButton(window, kMouseRight, false, lParam); return 0;
    case WM_MOUSEWHEEL:  // positive away from the user, as the snapshot counts it
        d.mouseComing.wheelY += wheelSteps(d.wheelPartY, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_MOUSEHWHEEL:  // positive to the right
        d.mouseComing.wheelX += wheelSteps(d.wheelPartX, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_CAPTURECHANGED:  // someone else took the mouse: nothing is held for us any more
        if (reinterpret_cast<HWND>(lParam) != window)
            for (int b = 0; b < 3; ++b) d.mouseComing.down[b] = false;
        return 0;
    case WM_KILLFOCUS:
        // Keys released elsewhere send no key-up here; what is down now is not ours any more.
        forgetKeys();
        d.keys.latched.fill(false);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Hands every waiting message to its window; the preview's procedure notes what it sees.
void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Pixels at their own size on a scaled display: nothing is stretched behind our back.
void becomeDpiAware()
{
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    // Windows 10 1703 and later; older ones know only the system-wide setting.
    const auto setContext = user ? reinterpret_cast<SetContext>(
                                       reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))
                                 : nullptr;
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4)))  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        SetProcessDPIAware();
}

bool registerWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = previewProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Whether windows can be made at all: under Wine without an X display they cannot, and the
// job dialog would only fail like a cancel.
bool windowsCanOpen(HINSTANCE instance)
{
    const HWND probe = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    pumpMessages();
    return true;
}

// The patterns of "description|pattern|..." as the dialog wants them: each part ends with a
// zero, and one more zero ends the list.
std::wstring dialogFilter(const std::string& fileTypes)
{
    std::wstring filter = widen(fileTypes);
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

std::wstring fullPath(const std::wstring& path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return full;
}

// After a dialog: keys meant for it are not the preview's, and the preview gets the keyboard
// back.
void returnToPreview()
{
    Desktop& d = desktop();
    if (!d.window) return;
    pumpMessages();
    forgetKeys();
    SetForegroundWindow(d.window);
    SetFocus(d.window);
}

// The back buffer at the client area's top-left corner, never stretched: the frame loop sizes it
// to the client area, and a frame drawn before a resize shows at its size for one frame.
void copyToWindow(const Sprite& back)
{
    const HWND window = desktop().window;
    if (!window || !SpriteExists(back)) return;
    BITMAPINFO picture{};
    picture.bmiHeader.biSize = sizeof picture.bmiHeader;
    picture.bmiHeader.biWidth = back.width;
    picture.bmiHeader.biHeight = -back.height;  // rows from the top, as the sprite holds them
    picture.bmiHeader.biPlanes = 1;
    picture.bmiHeader.biBitCount = 32;  // 0x00RRGGBB words are blue, green, red, 0 in memory
    picture.bmiHeader.biCompression = BI_RGB;
    const HDC dc = GetDC(window);
    if (!dc) return;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, back.width, back.height, 0, 0, back.width, back.height, back.pixels.data(), &picture,
                  DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
}

LONGLONG ticksSince(const LARGE_INTEGER& then)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart - then.QuadPart;
}

}  // namespace

bool StartDesktop()
{
    Desktop& d = desktop();
    noteStart(d.stage, "Win32 desktop");
    if (d.started) return true;
    becomeDpiAware();
    d.instance = GetModuleHandleW(nullptr);
    if (!registerWindowClass(d.instance) || !windowsCanOpen(d.instance)) return false;
    // Windows' default timer ticks every 15.6 ms: too coarse for the frame pacing and its waits.
    d.timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    QueryPerformanceFrequency(&d.frequency);
    d.started = true;
    return true;
}

void StopDesktop()
{
    Desktop& d = desktop();
    noteStop(d.stage, "Win32 desktop");
    if (!d.started) return;
    CloseMainWindow();
    UnregisterClassW(kWindowClass, d.instance);
    if (d.timerPeriodSet) timeEndPeriod(1);
    d.timerPeriodSet = false;
    d.started = false;
}

std::string ChooseJobFile(const FileDialogSettings& settings)
{
    const std::size_t slash = settings.defaultPath.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : settings.defaultPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? settings.defaultPath : settings.defaultPath.substr(slash + 1);
    const std::wstring title = widen(settings.title), filter = dialogFilter(settings.fileTypes);
    const std::wstring startIn = fullPath(widen(folder));
    const std::wstring extension = widen(settings.defaultExtension);
    std::wstring chosen = widen(name);
    chosen.resize(32768, L'\0');  // the longest path Windows has

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = desktop().window;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = startIn.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // A save dialog: names that do not exist are fine, and no question about overwriting. The
    // current directory stays, so relative image paths resolve where the program started.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    const bool picked = GetSaveFileNameW(&dialog) != 0;
    returnToPreview();
    if (!picked) return "";
    chosen.resize(wcsnlen(chosen.c_str(), chosen.size()));
    return narrow(chosen);
}

void ShowMessageBox(const std::string& title, const std::string& text)
{
    if (!desktop().started) {
        std::fprintf(stderr, "quiltforge: %s: %s\n", title.c_str(), withLineFeeds(text).c_str());
        return;
    }
    // The box is the preview's while the preview is active; CR LF is a line break as it is.
    const HWND owner = desktop().window && GetForegroundWindow() == desktop().window ? desktop().window : nullptr;
    MessageBoxW(owner, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_SETFOREGROUND);
    returnToPreview();
}

WindowHandle CreateMainWindow(int x, int y, int innerWidth, int innerHeight, const std::string& title,
                              std::uint32_t style)
{
    Desktop& d = desktop();
    if (!d.started || d.window) return 0;
    // The client area gets the size asked for; the frame around it has its corner at (x, y).
    RECT frame{0, 0, innerWidth, innerHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND window = CreateWindowExW(0, kWindowClass, widen(title).c_str(), style, x, y, frame.right - frame.left,
                                        frame.bottom - frame.top, nullptr, nullptr, d.instance, nullptr);
    if (!window) return 0;
    d.window = window;
    d.windowEvents.clear();
    forgetKeys();
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);
    return 1;
}

void CloseMainWindow()
{
    Desktop& d = desktop();
    if (!d.window) return;
    DestroyWindow(d.window);
    d.window = nullptr;
    pumpMessages();
    d.windowEvents.clear();
}

void SetWindowTitle(const std::string& title)
{
    if (desktop().window) SetWindowTextW(desktop().window, widen(title).c_str());
}

WindowEvent NextWindowEvent()
{
    pumpMessages();
    // All that waits at once, a close request first: input has been noted by the procedure.
    std::deque<WindowEvent>& events = desktop().windowEvents;
    if (events.empty()) return WindowEvent::none;
    const WindowEvent event = *std::max_element(events.begin(), events.end());
    events.clear();
    return event;
}

ClientSize WindowClientSize()
{
    RECT client;
    if (!desktop().window || !GetClientRect(desktop().window, &client)) return {};
    return {client.right, client.bottom};
}

void PresentDrawingArea(const DrawingArea& area)
{
    Desktop& d = desktop();
    // Our own pacing: GDI has no vsync to wait for.
    const LONGLONG gap = d.frequency.QuadPart / 61;
    while (d.lastPresent.QuadPart != 0 && ticksSince(d.lastPresent) < gap) {
        const LONGLONG left = gap - ticksSince(d.lastPresent);
        Sleep(static_cast<DWORD>(left * 1000 / d.frequency.QuadPart) + 1);
    }
    copyToWindow(area.backBuffer);
    QueryPerformanceCounter(&d.lastPresent);
}

void WaitForEvents(int milliseconds)
{
    if (!desktop().windowEvents.empty()) return;
    // Sleeps in the kernel until a message arrives for this thread, one waiting already included.
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

std::int64_t NowMilliseconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart / frequency.QuadPart * 1000 + now.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
}

bool StartKeyboard()
{
    desktop().keys = KeyLatches{};
    forgetKeys();
    return true;
}

void SnapshotKeys()
{
    Desktop& d = desktop();
    pumpMessages();
    // What went down or up and the wheel count from one snapshot to the next only.
    MouseSnapshot coming = d.mouseComing;
    d.mouseComing = MouseSnapshot{.x = coming.x, .y = coming.y};
    std::copy(std::begin(coming.down), std::end(coming.down), std::begin(d.mouseComing.down));
    if (!d.window || GetForegroundWindow() != d.window) {
        d.keys.haveSnapshot = false;
        d.mouse = MouseSnapshot{.x = coming.x, .y = coming.y};
        return;
    }
    // A click and its release between two snapshots still shows as down for one frame.
    for (int b = 0; b < 3; ++b) coming.down[b] = coming.down[b] || coming.pressed[b];
    d.mouse = coming;
    takeKeySnapshot(d.keys, d.down);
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
    forgetKeys();
}
