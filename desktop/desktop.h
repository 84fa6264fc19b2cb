#pragma once
#include <cstdint>
#include <string>

#include "image/drawing_area.h"
#include "image/colour.h"

// The desktop part of the platform: dialogs, message box, window, keyboard, mouse, presentation
// and waiting. Implementations: SDL2 + GTK 3 for the program on Linux, Win32 for it on Windows, a
// headless one for the benchmarks, a scripted one for tests. The batch command links none.

// Set-up before anything else; false without a display, where the program cannot even ask for
// its job. Once in a run: a second call ends a debug build (backend_stage.h).
[[nodiscard]] bool StartDesktop();
// Closes what StartDesktop opened; the last step of a run, once, and only after StartDesktop.
void StopDesktop();

struct FileDialogSettings {
    std::string title;
    std::string defaultPath;       // starting folder and file name, split at the last "/"
    std::string fileTypes;         // "description|pattern|description|pattern...", a pattern "*.a;*.b"
    std::string defaultExtension;  // empty: a name comes back as typed
};

// A save-style dialog: accepts names of files that do not exist, asks no overwrite question,
// single selection, no owner, changes no current directory. The full path, or empty on cancel.
std::string ChooseJobFile(const FileDialogSettings& settings);

// Modal box with one OK button and no icon; CR LF in text is a line break.
void ShowMessageBox(const std::string& title, const std::string& text);

// Handle of the preview window; 0 names none.
using WindowHandle = std::uint32_t;

// Window style bits; the preview uses all five (0xCF0000).
constexpr std::uint32_t kStyleTitleBar = 0xC00000;
constexpr std::uint32_t kStyleSystemMenu = 0x080000;
constexpr std::uint32_t kStyleSizingBorder = 0x040000;
constexpr std::uint32_t kStyleMinimiseBox = 0x020000;
constexpr std::uint32_t kStyleMaximiseBox = 0x010000;
constexpr std::uint32_t kStyleOverlappedWindow =
    kStyleTitleBar | kStyleSystemMenu | kStyleSizingBorder | kStyleMinimiseBox | kStyleMaximiseBox;

// Creates and shows the window with the given client size, outer top-left at (x, y); 0 on
// failure. A close request never destroys it.
WindowHandle CreateMainWindow(int x, int y, int innerWidth, int innerHeight,
                              const std::string& title, std::uint32_t style);
void CloseMainWindow();
void SetWindowTitle(const std::string& title);

// What the window's pending events ask for, the weightiest last: a close request outweighs a
// repaint (the window shows something else than the last picture presented: exposed, resized),
// which outweighs any other event.
enum class WindowEvent { none, other, repaint, close };
// Takes every pending window event, never blocks, and answers the weightiest.
WindowEvent NextWindowEvent();

// Copies the back buffer to the whole client area, no sooner than 1/61 s after the last time.
void PresentDrawingArea(const DrawingArea& area);

// Waits until a window event, a key or the mouse of the window arrives, at most the given time.
void WaitForEvents(int milliseconds);

// A clock in milliseconds that only goes forward, for timing a wait.
std::int64_t NowMilliseconds();

// The window's client area now, in pixels; it follows the user's resizes.
struct ClientSize {
    int width = 0, height = 0;
};
ClientSize WindowClientSize();

// Keyboard by PC set-1 scan code; a key whose set-1 code has the E0 prefix (the arrows, right
// Ctrl) is its code plus 0x80, apart from the keypad key it shares the code with.
constexpr int kScanEsc = 1;
constexpr int kScan1 = 2;
constexpr int kScan0 = 11;
constexpr int kScanMinus = 12;
constexpr int kScanEquals = 13;  // "=" and, with Shift, "+"
constexpr int kScanLeftCtrl = 29;
constexpr int kScanR = 19;
constexpr int kScanP = 25;
constexpr int kScanS = 31;
constexpr int kScanG = 34;
constexpr int kScanV = 47;
constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;
constexpr int kScanSpace = 57;
constexpr int kScanF2 = 60;
constexpr int kScanKeypadMinus = 74;
constexpr int kScanKeypadPlus = 78;
constexpr int kScanRightCtrl = 0x80 + 29;
constexpr int kScanUp = 0x80 + 72;
constexpr int kScanLeft = 0x80 + 75;
constexpr int kScanRight = 0x80 + 77;
constexpr int kScanDown = 0x80 + 80;
bool StartKeyboard();
// Takes the keys' and the mouse's state for this frame from everything that arrived since the
// last snapshot. Without an active window nothing is down and nothing went up.
void SnapshotKeys();
bool KeyWentUp(int scanCode);
// Whether either Ctrl key was down when the key's press was first seen (for the press held now,
// or the one KeyWentUp last reported released): a Ctrl chord whichever key is released first.
bool CtrlDownAtPress(int scanCode);
// Down in the last snapshot (held, or pressed since the one before).
bool KeyIsDown(int scanCode);
void StopKeyboard();

// The mouse over the client area, as of the last SnapshotKeys.
constexpr int kMouseLeft = 0;
constexpr int kMouseMiddle = 1;
constexpr int kMouseRight = 2;
struct MouseSnapshot {
    int x = 0, y = 0;        // the pointer in client pixels (its last position, all motion folded)
    bool down[3] = {};       // held now, by kMouseLeft, kMouseMiddle, kMouseRight
    bool pressed[3] = {};    // went down since the last snapshot
    bool released[3] = {};   // went up since the last snapshot
    int wheelX = 0, wheelY = 0;  // whole wheel steps since the last snapshot; y > 0 away from the user
};
const MouseSnapshot& MouseState();
