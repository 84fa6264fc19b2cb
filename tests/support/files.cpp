/*
 * Gives a test a private folder to work in and moves whole files in and out as byte strings.
 * TempDir changes the current directory of the whole process, so relative paths in a test land in
 * its folder, and objects that overlap must be destroyed in reverse order for each to restore the
 * right directory.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/folders.h"

namespace fixtures {

TempDir::TempDir()
{
    // A new folder of a random name under TMPDIR (the Windows temporary folder there), as
    // mkdtemp makes one.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 | seed());
    // create_directory returns false when the name already exists, so path stays empty and another
    // name is drawn; other failures throw at once.
    for (int attempt = 0; path.empty(); ++attempt) {
        if (attempt == 100) throw std::runtime_error("no temporary folder could be made");
        const std::filesystem::path candidate = base / ("quiltforge-test-" + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(candidate)) path = candidate.string();
    }
    // Must be read before the switch, as the destructor goes back to it.
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

TempDir::~TempDir()
{
    // The overloads taking an error code keep failures here from throwing out of the destructor.
    std::error_code ignored;
    // Leaves the folder first, since Windows does not remove a current directory.
    std::filesystem::current_path(previous, ignored);
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // The iteration above visits only what is inside the folder, not the folder itself.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line endings as they are on Windows. A file that cannot be opened gives an
    // empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Replaces the contents of an existing file.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::map<std::string, std::string> folderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

std::string shownFolder(const std::string& base, const std::string& relative)
{
    std::string shown = base + kPathSeparator + relative + kPathSeparator;
    // Runs over the joined text, so a "/" inside base is changed as well.
    std::replace(shown.begin(), shown.end(), '/', kPathSeparator);
    return shown;
}

}  // namespace fixtures
