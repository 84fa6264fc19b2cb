/*
 * Turns job descriptions into files and loaded jobs for tests, and strips the tile check's
 * warnings from output that a test compares. The job helpers build on each other: images are
 * written, the job file is written and read back through the program's own reader, and the result
 * is loaded. A failure on the way throws with the reader's or loader's message, so a broken
 * fixture stops the test.
 */
#include "tests/support/fixtures.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace fixtures {

std::string jobFileText(const JobSpec& job)
{
    // The order is the file's format: values are told apart by position, not by a key.
    const std::string values[] = {job.tileAPath, job.tileBPath, job.maskPath[0], job.maskPath[1],
                                  job.maskPath[2], job.outputName, std::to_string(job.isometric),
                                  std::to_string(job.rowShift)};
    std::string text = std::string(kJobMagic) + "\n# job\n";
    // An empty value still gets its own line, which holds its position.
    for (const std::string& value : values) text += "\n# value below\n" + value + "\n";
    return text;
}

JobSpec useJob(const JobSpec& job, const std::string& path)
{
    writeFile(path, jobFileText(job));
    Result<JobSpec> read = readJobFile(path);
    if (!read) throw std::runtime_error(read.error);
    return *read;
}

JobSpec writeTileJob(const TileJob& tiles)
{
    JobSpec read = useJob(writeTileImages(tiles));
    // The job file has no entry for blend, so it is set after the reading back.
    read.blend = tiles.blend;
    return read;
}

LoadedJob loadWrittenTileJob(const TileJob& tiles)
{
    Result<LoadedJob> loaded = loadJob(writeTileJob(tiles));
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

namespace {

// Whether a warning's text (after "warning: ") is the check's: the seams ("tiles do not join: ",
// for a level of many terrains "terrain 3 masks: tiles do not join: "), or the tiles' shape
// alone ("tile 01 leaves 8 pixels of the tile's shape empty ...").
bool isCheckWarning(std::string_view rest)
{
    if (rest.starts_with("tiles do not join: ")) return true;
    if (rest.starts_with("terrain ") && rest.find(" masks: tiles do not join: ") != std::string_view::npos) return true;
    // Both the opening word and the phrase must match, so other warnings that begin with "tile"
    // are kept.
    return (rest.starts_with("tile") || rest.starts_with("cell")) && rest.find("the tile's shape") != std::string_view::npos;
}

}  // namespace

std::string withoutSeamWarnings(const std::string& text)
{
    constexpr std::string_view kWarning = "warning: ";
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the text's size; substr clamps the extra
        // character.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end + 1 - at);
        at = end + 1;
        std::size_t found = line.find(kWarning);
        // A line may hold several warnings, so the search passes over others until it meets one of
        // the check's.
        while (found != std::string::npos && !isCheckWarning(std::string_view(line).substr(found + kWarning.size())))
            found = line.find(kWarning, found + 1);
        if (found == std::string::npos) kept += line;
        else if (found >= 2 && line.compare(found - 2, 2, "  ") == 0) kept += line.substr(0, found - 2) + (line.back() == '\n' ? "\n" : "");
    }
    return kept;
}

std::vector<std::string> withoutSeamWarnings(const std::vector<std::string>& titles, const std::string& plain)
{
    std::vector<std::string> kept;
    for (const std::string& title : titles) {
        const std::string without = withoutSeamWarnings(title);
        // Stripping can leave neighbours equal, so a title is kept only if it differs from the
        // last one kept, or from plain at the start. With plain "Q", the cleaned titles "Q", "Q",
        // "R", "Q" give "R", "Q".
        if (without != (kept.empty() ? plain : kept.back())) kept.push_back(without);
    }
    return kept;
}

}  // namespace fixtures
