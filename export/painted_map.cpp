#include "export/painted_map.h"

#include <new>

#include "export/atlas.h"
#include "export/job_files.h"
#include "export/tiled_files.h"

namespace {

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

}  // namespace

Result<std::vector<ExportFile>> paintedMapFiles(const LoadedJob& loaded, const CornerMap& painted)
{
    const ExportChoice choice{.format = std::nullopt, .tiled = true, .godot = false};
    const int W = loaded.sources.W, H = loaded.sources.H;
    const ImageFormat format = loaded.sources.tileAFormat;
    std::vector<ExportFile> files;
    if (terrainCount(loaded.job) > 2) {
        // The set's atlas and tileset as --tiled writes them; its sample map gives way to the painted one.
        Result<std::vector<ExportFile>> exported = jobExportFiles(&loaded, choice);
        if (!exported) return exported.failure();
        for (ExportFile& file : *exported)
            if (file.name != "sample.tmx") files.push_back(std::move(file));
    } else {
        if (!atlasFits(W, H)) return Failure{atlasTooBigMessage(choice, W, H)};
        const Result<TileBands> bands = prepareTileBands(loaded.job, loaded.sources, format == ImageFormat::png);
        if (!bands) return Failure{bands.error};
        files.push_back(atlasFile(*bands, format, firstLine(atlasMemoryMessage(choice))));
        const Result<std::vector<ExportFile>> tiled = tiledFiles(loaded.job, W, H, format);
        if (!tiled) return tiled.failure();
        for (const ExportFile& file : *tiled)
            if (file.name == "tileset.tsx") files.push_back(file);
    }
    try {
        const std::string map = mapTmx(W, H, loaded.job.isometric != 0, terrainCount(loaded.job), painted, "painted map");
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
