#include "export/job_files.h"

#include "export/atlas.h"
#include "export/godot_files.h"
#include "export/tiled_files.h"

namespace {

// The export the atlas is made for, as messages name it.
std::string atlasOwner(const ExportChoice& choice)
{
    return choice.tiled && choice.godot ? "the Tiled and Godot files" : choice.tiled ? "the Tiled files" : "the Godot files";
}

std::string atlasMemoryLine(const ExportChoice& choice)
{
    return "not enough memory for " + atlasOwner(choice) + ".";
}

std::string sizeText(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Adds the Tiled and Godot files the choice asks for, after the atlas; their failure otherwise.
std::optional<Failure> addMapEditorFiles(std::vector<ExportFile>& files, const JobSpec& job, int W, int H,
                                         ImageFormat atlasFormat, const ExportChoice& choice)
{
    if (choice.tiled) {
        const Result<std::vector<ExportFile>> tiled = tiledFiles(job, W, H, atlasFormat);
        if (!tiled) return tiled.failure();
        files.insert(files.end(), tiled->begin(), tiled->end());
    }
    if (choice.godot) {
        const Result<std::vector<ExportFile>> godot = godotFiles(job, W, H);
        if (!godot) return godot.failure();
        files.insert(files.end(), godot->begin(), godot->end());
    }
    return std::nullopt;
}

// Adds the two-terrain atlas (PNG with godot: Godot has no colour key, and tileset.tsx names
// the one atlas; else `format`) and the Tiled and Godot files the choice asks for.
std::optional<Failure> addTwoTerrainAtlas(std::vector<ExportFile>& files, const JobSpec& job, const Sources& sources,
                                          ImageFormat format, const ExportChoice& choice)
{
    const ImageFormat atlasFormat = choice.godot ? ImageFormat::png : format;
    const Result<TileBands> atlasBands = prepareTileBands(job, sources, atlasFormat == ImageFormat::png);
    if (!atlasBands) return Failure{atlasBands.error};
    files.push_back(atlasFile(*atlasBands, atlasFormat, atlasMemoryLine(choice)));
    return addMapEditorFiles(files, job, sources.W, sources.H, atlasFormat, choice);
}

}  // namespace

std::string atlasTooBigMessage(const ExportChoice& choice, int W, int H)
{
    return "tiles of " + sizeText(W, H) + " are too big for " + atlasOwner(choice) + ": their atlas would be " +
           sizeText(std::int64_t{kAtlasColumns} * W, std::int64_t{kAtlasRows} * H) +
           " pixels, and Tiled and Godot load images of up to " + sizeText(kMostAtlasSide, kMostAtlasSide) +
           " (tiles of up to " + sizeText(kMostAtlasSide / kAtlasColumns, kMostAtlasSide / kAtlasRows) +
           ").\r\nnothing saved.";
}

Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads)
{
    const TileBands* const* bands = std::get_if<const TileBands*>(&tiles);
    const LoadedJob* loaded = bands ? nullptr : std::get<const LoadedJob*>(tiles);
    const JobSpec& job = bands ? (*bands)->job : loaded->job;
    const Sources& sources = bands ? *(*bands)->sources : loaded->sources;
    if (loaded && terrainCount(job) > 2) {
        const ImageFormat format = choice.format.value_or(sources.tileAFormat);
        Result<TerrainLevels> levels = loadedLevels(*loaded, format == ImageFormat::png || choice.godot);
        if (!levels) return levels.failure();
        return terrainExportFiles(std::make_shared<const TerrainLevels>(std::move(*levels)), job, format, choice, threads);
    }
    const bool withAtlas = choice.tiled || choice.godot;
    const int W = sources.W, H = sources.H;
    // Before anything is made: the tiles' coverage of a big loaded job takes a while.
    if (withAtlas && !atlasFits(W, H)) return Failure{atlasTooBigMessage(choice, W, H)};
    const ImageFormat format = choice.format.value_or(sources.tileAFormat);
    Result<std::vector<ExportFile>> files =
        bands ? Result<std::vector<ExportFile>>(tileFilesInBands(**bands, format)) : tileFiles(*loaded, format, threads);
    if (files && choice.cells) {
        const Result<TileBands> cellBands = prepareTileBands(job, sources, format == ImageFormat::png);
        if (!cellBands) return Failure{cellBands.error};
        const auto levels = std::make_shared<const TerrainLevels>(TerrainLevels{2, W, H, {*cellBands}});
        for (ExportFile& cell : cellFiles(levels, format)) files->push_back(std::move(cell));
    }
    if (!files || !withAtlas) return files;
    if (const std::optional<Failure> failed = addTwoTerrainAtlas(*files, job, sources, format, choice)) return *failed;
    return files;
}

Result<std::vector<ExportFile>> atlasExportFiles(const LoadedJob& loaded, const ExportChoice& choice, int threads)
{
    const ImageFormat format = choice.format.value_or(loaded.sources.tileAFormat);
    ExportChoice atlasOnly = choice;
    atlasOnly.cells = false;
    if (terrainCount(loaded.job) > 2) {
        Result<TerrainLevels> levels = loadedLevels(loaded, format == ImageFormat::png || choice.godot);
        if (!levels) return levels.failure();
        return terrainExportFiles(std::make_shared<const TerrainLevels>(std::move(*levels)), loaded.job, format, atlasOnly,
                                  threads);
    }
    if (!atlasFits(loaded.sources.W, loaded.sources.H)) return Failure{atlasTooBigMessage(choice, loaded.sources.W, loaded.sources.H)};
    std::vector<ExportFile> files;
    if (const std::optional<Failure> failed = addTwoTerrainAtlas(files, loaded.job, loaded.sources, format, atlasOnly)) return *failed;
    return files;
}

Result<TerrainLevels> loadedLevels(const LoadedJob& loaded, bool withAlpha)
{
    std::vector<const Sources*> sources = {&loaded.sources};
    for (const Sources& upper : loaded.upperSources) sources.push_back(&upper);
    return levelsOf(loaded.job, sources, withAlpha);
}

Result<std::vector<ExportFile>> terrainExportFiles(std::shared_ptr<const TerrainLevels> levels, const JobSpec& job,
                                                   ImageFormat format, const ExportChoice& choice, int threads)
{
    const int N = levels->terrains, W = levels->W, H = levels->H;
    if (!terrainAtlasFits(N, W, H)) return Failure{terrainAtlasTooBigMessage(N, W, H)};
    const ImageFormat atlasFormat = choice.godot ? ImageFormat::png : format;
    std::vector<ExportFile> files = {terrainAtlasFile(levels, atlasFormat, threads, "not enough memory for the atlas.")};
    if (choice.cells)
        for (ExportFile& cell : cellFiles(levels, format)) files.push_back(std::move(cell));
    if (const std::optional<Failure> failed = addMapEditorFiles(files, job, W, H, atlasFormat, choice)) return *failed;
    return files;
}
