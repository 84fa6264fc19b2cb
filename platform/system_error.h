#pragma once
#include <string>

// The system's own words for the error code of a failed call, as a cause line shows them: "No
// space left on device", "Permission denied". On Linux the code is an errno value; on Windows
// a GetLastError value, its text in UTF-8 without the trailing line break.
std::string systemErrorText(int code);

// systemErrorText of the calling thread's last error (errno, or GetLastError on Windows), read
// at once after the call that failed.
std::string lastSystemErrorText();
