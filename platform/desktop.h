#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

// The desktop part of the platform: dialogs, message box, window, keyboard, presentation and
// sleep. Three implementations: SDL2 + GTK 3 for the program, a headless one for the batch
// command, a scripted one for tests.

// Set-up before anything else; without a display the program cannot even ask for its job:
// one line on standard error and exit status 1.
void StartDesktop();
// Closes what StartDesktop opened; the last step of a run.
void StopDesktop();

// The status the process ends with: 0 on the desktop, where every end is an ordinary one; the
// headless backend answers 1 once it has reported an error.
int ExitStatus();

struct FileDialogSettings {
    std::string title;
    std::string defaultPath;       // starting folder and file name, split at the last "/"
    std::string fileTypes;         // "description|pattern|description|pattern..."
    std::string defaultExtension;  // empty: a name comes back as typed
};

// A save-style dialog: accepts names of files that do not exist, asks no overwrite question,
// single selection, no owner, changes no current directory. The full path, or empty on cancel.
std::string ChooseJobFile(const FileDialogSettings& settings);

// Modal box with one OK button and no icon; CR LF in text is a line break.
void ShowMessageBox(const std::string& title, const std::string& text);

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

// Takes at most one pending window event, never blocks; 16 for a close request, 0 for none.
constexpr int kWindowEventClose = 16;
int NextWindowEvent();

// Copies the back buffer to the whole client area, no sooner than 1/61 s after the last time.
void PresentDrawingArea();

// Keyboard by PC set-1 scan code.
constexpr int kScanEsc = 1;
constexpr int kScanF2 = 60;
bool StartKeyboard();
void SnapshotKeys();
bool KeyWentUp(int scanCode);
void StopKeyboard();

void SleepMilliseconds(int milliseconds);
