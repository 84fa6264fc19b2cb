/*
 * The first call creates the folder and keeps its path in a static; if that fails, the process
 * aborts.
 */
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>
#include <string>

const std::string& fuzzFolder()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/quiltforge-fuzz-XXXXXX";
        if (!mkdtemp(name.data())) std::abort();
        return name;
    }();
    return path;
}
