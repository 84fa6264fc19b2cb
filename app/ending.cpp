#include "app/ending.h"

#include <cstdlib>

#include "platform/desktop.h"
#include "platform/drawing_area.h"
#include "platform/sprites.h"
#include "platform/text_file.h"

void showMessage(const std::string& title, const std::string& text)
{
    ShowMessageBox(title, text);
}

void failWith(const std::string& text)
{
    showMessage("error", text);
    endProgram();
}

void endProgram()
{
    CloseMainWindow();
    CloseDrawingArea();
    ReleaseSprites();
    StopKeyboard();
    CloseAllTextFiles();
    StopDesktop();
    // Module-level arrays are freed by the process's own end.
    std::exit(ExitStatus());
}
