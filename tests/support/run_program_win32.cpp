#include "tests/support/run_program.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/utf16.h"
#include "tests/support/files.h"

namespace {

constexpr int kStartAttempts = 3;
constexpr DWORD kStartRetryPauseMs = 200;

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// A file for one of the child's outputs, which it inherits.
HANDLE outputFile(const std::wstring& path)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make an output file");
    return file;
}

// Windows programs end text lines with CR LF; the tests compare lines as on every system.
std::string withLineFeeds(std::string text)
{
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // Output goes through files, so neither pipe can fill up while we wait.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::wstring stamp = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    const std::wstring outName = (folder / (L"quiltforge-run-out-" + stamp)).wstring();
    const std::wstring errName = (folder / (L"quiltforge-run-err-" + stamp)).wstring();
    const HANDLE out = outputFile(outName), err = outputFile(errName);

    std::wstring commandLine = quoted(widen(program));
    for (const std::string& a : arguments) commandLine += L" " + quoted(widen(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    // Wine's process creation can fail for a moment on a busy machine; the tests are about the program, so a
    // failure to start is tried again a few times before it is reported.
    DWORD startError = 0;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0) Sleep(kStartRetryPauseMs);
        if (CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &child) != 0) {
            startError = 0;
            break;
        }
        startError = GetLastError();
    }
    CloseHandle(out);
    CloseHandle(err);
    ProgramRun run;
    if (startError == 0) {
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD status = 0;
        if (GetExitCodeProcess(child.hProcess, &status)) run.status = static_cast<int>(status);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    run.out = withLineFeeds(fixtures::readFile(narrow(outName)));
    run.err = withLineFeeds(fixtures::readFile(narrow(errName)));
    if (startError != 0)
        run.err += "cannot start " + program + " (Windows error " + std::to_string(startError) + ")\n";
    DeleteFileW(outName.c_str());
    DeleteFileW(errName.c_str());
    return run;
}
