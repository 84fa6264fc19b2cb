#pragma once
#include <string>

// Text files read as bytes, one line at a time.
using TextFile = int;  // 0 names none

// Opens an existing regular file for reading; 0 on failure.
TextFile OpenTextFile(const std::string& path);

// The next line: the bytes up to a CR, LF, zero byte or the end of the file (CR LF counts as
// one line end). A failed read counts as the end of the file; past the end every line is empty.
std::string ReadTextLine(TextFile file);

void CloseTextFile(TextFile file);
void CloseAllTextFiles();
