#pragma once
#include <string>

// Text is UTF-8 inside the program and UTF-16 at every Win32 call. Bytes that are not UTF-8
// become U+FFFD.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
