#pragma once
// Files and folders for tests of every layer: a temporary folder, whole files read and written.
#include <map>
#include <string>

namespace fixtures {

// A fresh temporary folder that is the current directory while the object lives.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;      // absolute, without a trailing "/"
    std::string previous;  // the current directory before
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Every file of a folder (not its subfolders) by name, with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& folder);

// A folder as the program shows it: base, the separator, relative, the separator, with every "/"
// the platform's separator.
std::string shownFolder(const std::string& base, const std::string& relative);

}  // namespace fixtures
