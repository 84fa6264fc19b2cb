/*
 * Checks the files and message boxes that come from saving a hand-painted corner map. One test
 * exports each example job as Tiled files, saves the same painted map beside that export, then
 * compares the two folders and reads map.tmx back cell by cell. The other runs the save through
 * its message box, first succeeding and then blocked by a file, and finally asks for an atlas
 * beyond the size limit. Both work with relative paths in the current directory, so the temporary
 * directory has to exist before anything is copied or written.
 */
#include "export/painted_map.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/driver.h"
#include "app/job_file.h"
#include "export/job_files.h"
#include "tests/export/xml_checks.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_desktop.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

// The bundled examples copied into the current directory, without output folders of earlier runs.
void copyExamples()
{
    fs::copy(QF_EXAMPLES_DIR, "examples", fs::copy_options::recursive);
    // A leftover output folder would take the first free name and shift the numbering, and the
    // "-02" expected below would no longer hold.
    for (const auto& entry : fs::directory_iterator("examples"))
        if (entry.is_directory() && entry.path().filename().string().starts_with("grass")) fs::remove_all(entry.path());
}

LoadedJob loadedJob(const std::string& path)
{
    const Result<JobSpec> job = readJob(path);
    // Throws because the ASSERT macros only work in functions returning void; gtest reports the
    // exception as a failure of the running test.
    if (!job) throw std::runtime_error(job.error);
    Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) throw std::runtime_error(loaded.error);
    return std::move(*loaded);
}

// The fixed map with a stroke of the top terrain and a corner of the bottom one.
CornerMap paintedMap()
{
    CornerMap map = sampleCornerMap(2);
    // Sixteen cells have seventeen corners a side, hence the inclusive bound. The integer division
    // makes a shallow stroke from (0, 0) to (16, 8), with corners 4 and 5 both in row 2.
    for (int i = 0; i <= 16; ++i) setCorner(map, i, i / 2, 1);
    setCorner(map, 16, 16, 0);
    // Flipping this corner, which the stroke misses, makes the result differ from the fixed map
    // whatever terrain it had there.
    setCorner(map, 3, 12, 1 - cornerAt(map, 3, 12));
    return map;
}

// Ctrl+S writes the atlas and tileset.tsx byte for byte as --tiled does, and map.tmx, a map of
// the job's shape whose cells are the painted map's, into the next free output folder.
TEST(PaintedMap, SavedFolderHoldsTheTiledFilesAndThePaintedMap)
{
    TempDir dir;
    copyExamples();
    const struct {
        const char* job;
        const char* atlas;
        const char* orientation;
    } cases[] = {
        {"examples/isometric-grass-sand.quilt.toml", "atlas.bmp", "isometric"},
        {"examples/isometric-png-grass-sand.quilt.toml", "atlas.png", "isometric"},
        {"examples/square-grass-sand.quilt.toml", "atlas.bmp", "orthogonal"},
        {"examples/square-water-sand-grass-rock.quilt.toml", "atlas.bmp", "orthogonal"},  // the set of four
    };
    const CornerMap painted = paintedMap();
    // If the two were equal, a save that wrote the fixed map instead of the painted one would pass
    // unnoticed.
    ASSERT_NE(painted.corners, sampleCornerMap(2).corners);
    for (const auto& c : cases) {
        const LoadedJob loaded = loadedJob(c.job);
        const Result<std::vector<ExportFile>> tiledExport = jobExportFiles(&loaded, {.format = std::nullopt, .tiled = true, .godot = false});
        ASSERT_TRUE(tiledExport) << c.job;
        // This export must come first: it takes the plain folder name, which leaves "-02" for the
        // painted map.
        const Result<std::string> tiledFolder = exportFiles(loaded.job, *tiledExport);
        ASSERT_TRUE(tiledFolder) << c.job << ": " << tiledFolder.error;
        const Result<std::string> folder = savePaintedMap(loaded, painted);
        ASSERT_TRUE(folder) << c.job << ": " << folder.error;
        // For a path ending in a separator, parent_path only drops that separator, so filename
        // then yields the folder's own name.
        EXPECT_EQ(fs::path(*folder).parent_path().filename().string(),
                  fs::path(*tiledFolder).parent_path().filename().string() + "-02") << c.job << ": the next free folder";

        const std::map<std::string, std::string> files = fixtures::folderFiles(*folder);
        const std::map<std::string, std::string> tiled = fixtures::folderFiles(*tiledFolder);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) names.push_back(name);
        // std::map iterates in key order, so the expected names are listed alphabetically; the
        // exact match also rules out extra files.
        EXPECT_EQ(names, (std::vector<std::string>{c.atlas, "map.tmx", "tileset.tsx"})) << c.job;
        EXPECT_TRUE(files.at(c.atlas) == tiled.at(c.atlas)) << c.job << ": the atlas differs from --tiled's";
        EXPECT_EQ(files.at("tileset.tsx"), tiled.at("tileset.tsx")) << c.job;

        pugi::xml_document doc;
        ASSERT_EQ(xml_checks::loadXml(doc, files.at("map.tmx")), "") << c.job;
        const pugi::xml_node map = doc.child("map");
        EXPECT_STREQ(map.attribute("orientation").value(), c.orientation) << c.job;
        EXPECT_EQ(map.attribute("width").as_int() * 1000 + map.attribute("height").as_int(), 16 * 1000 + 16) << c.job;
        EXPECT_EQ(map.attribute("tilewidth").as_int(), loaded.sources.W) << c.job;
        EXPECT_EQ(map.attribute("tileheight").as_int(), loaded.sources.H) << c.job;
        EXPECT_STREQ(map.child("tileset").attribute("source").value(), "tileset.tsx") << c.job;
        EXPECT_EQ(map.child("tileset").attribute("firstgid").as_int(), 1) << c.job;
        std::istringstream data(map.child("layer").child("data").child_value());
        std::vector<int> gids;
        // stoi skips leading whitespace, so line breaks between rows do no harm, but a field
        // without digits throws.
        for (std::string gid; std::getline(data, gid, ',');) gids.push_back(std::stoi(gid));
        ASSERT_EQ(gids.size(), 256u) << c.job;
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 16; ++col)
                EXPECT_EQ(gids[static_cast<std::size_t>(16 * r + col)] - 1,
                          atlasCellOfCorners(terrainCount(loaded.job), cellCorners(painted, col, r)))
                    << c.job << ": cell " << col << "," << r;
    }
}

// The boxes are F2's: "saved" with the folder, or "error" with why nothing was saved, which then
// leaves nothing on disk; the title gets the reason with its cause.
TEST(PaintedMap, SaysWhereOrWhyNot)
{
    TempDir dir;
    const Picture mask = fixtures::makePicture(4, 4, [](int x, int) { return x < 2 ? greenKey : redKey; });
    const LoadedJob shown = fixtures::loadTileJob({.tileA = synth_pictures::tileA(4, 4), .tileB = synth_pictures::tileB(4, 4),
                                                   .masks = {mask, mask, {}}});
    const CornerMap painted = paintedMap();

    scripted::reset();
    EXPECT_EQ(saveShownPaintedMap(shown, painted), "");
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].title, "saved");
    EXPECT_EQ(scripted::messages()[0].text, "map saved to\r\n" + fixtures::shownFolder(dir.path, "grass"));

    // The name taken by a file: nothing new appears.
    fs::remove_all("grass");
    // A plain file now holds the name the output folder needs.
    fixtures::writeFile("grass", "not a folder");
    const auto entries = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(".")) names.insert(entry.path().generic_string());
        return names;
    };
    // Taken after the blocking file is written, so that file belongs to the expected state. Only
    // paths are compared, not contents.
    const std::set<std::string> before = entries();
    // Clears the first save's message, so the count of one below covers this save alone.
    scripted::reset();
    // The returned text carries the cause as a third line, which the box leaves out.
    EXPECT_EQ(saveShownPaintedMap(shown, painted),
              "file- or directory-error while saving.\r\nnothing saved.\r\n'grass' is a file, not a folder");
    ASSERT_EQ(scripted::messages().size(), 1u);
    EXPECT_EQ(scripted::messages()[0].title, "error");
    EXPECT_EQ(scripted::messages()[0].text, "file- or directory-error while saving.\r\nnothing saved.");
    EXPECT_EQ(entries(), before);

    // Tiles too big for the atlas: the --tiled export's reason, before anything is made.
    LoadedJob huge = shown;
    // Only the stored tile size grows, the pictures stay 4 x 4. The file named grass is still in
    // the way, so getting the size reason shows that this check comes before the folder is made.
    huge.sources.W = huge.sources.H = 8192;
    const Result<std::string> tooBig = savePaintedMap(huge, painted);
    ASSERT_FALSE(tooBig);
    EXPECT_EQ(tooBig.error, atlasTooBigMessage({.format = std::nullopt, .tiled = true, .godot = false}, 8192, 8192));
    EXPECT_EQ(entries(), before);
}

}  // namespace
