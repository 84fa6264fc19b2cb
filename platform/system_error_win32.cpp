#include "platform/system_error.h"

#include <windows.h>

#include "platform/utf16.h"

std::string systemErrorText(int code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || !text) return "error " + std::to_string(code);
    std::wstring wide(text, length);
    LocalFree(text);
    // The system's text ends in a full stop and CR LF: a cause line has neither.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.')) wide.pop_back();
    return narrow(wide);
}

std::string lastSystemErrorText()
{
    return systemErrorText(static_cast<int>(GetLastError()));
}
