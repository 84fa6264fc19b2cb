/*
 * Builds the --tiled export's file list with the painted map in place of the sample, and claims a
 * folder on disk only once that list is complete.
 */
#include "export/painted_map.h"

#include <new>

#include "export/atlas.h"
#include "export/job_files.h"
#include "export/tiled_files.h"

Result<std::vector<ExportFile>> paintedMapFiles(const LoadedJob& loaded, const CornerMap& painted)
{
    // The atlas and tileset as --tiled writes them; its sample map gives way to the painted one.
    Result<std::vector<ExportFile>> exported = atlasExportFiles(loaded, {.format = std::nullopt, .tiled = true, .godot = false});
    if (!exported) return exported.failure();
    std::vector<ExportFile> files;
    // The sample is recognised by its name alone: under another name it would be exported beside
    // the painted map.
    for (ExportFile& file : *exported)
        if (file.name != "sample.tmx") files.push_back(std::move(file));
    // The map's bytes are made here, not as the file is written, so running out of memory fails
    // before exportFiles makes a folder.
    try {
        const std::string map = mapTmx(loaded.set, loaded.job.isometric != 0, painted, "painted map", loaded.job.variants.seed);
        files.push_back(fileWithBytes("map.tmx", std::vector<std::uint8_t>(map.begin(), map.end())));
    } catch (const std::bad_alloc&) {
        return Failure{kTiledMemoryMessage};
    }
    return files;
}

Result<std::string> savePaintedMap(const LoadedJob& loaded, const CornerMap& painted)
{
    const Result<std::vector<ExportFile>> files = paintedMapFiles(loaded, painted);
    if (!files) return files.failure();
    return exportFiles(loaded.job, *files);
}
