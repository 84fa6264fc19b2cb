#include "app/ending.h"

#include "desktop/desktop.h"

void showMessage(const std::string& title, const std::string& text)
{
    ShowMessageBox(title, text);
}

int endProgram(int status)
{
    CloseMainWindow();
    StopKeyboard();
    StopDesktop();
    return status;
}
