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
std::optional<Failure> addMapEditorFiles(std::vector<ExportFile>& files, const JobSpec& job, const TerrainSet& set,
                                         ImageFormat atlasFormat, const ExportChoice& choice)
{
    if (choice.tiled) {
        const Result<std::vector<ExportFile>> tiled = tiledFiles(job, set, atlasFormat);
        if (!tiled) return tiled.failure();
        files.insert(files.end(), tiled->begin(), tiled->end());
    }
    if (choice.godot) {
        const Result<std::vector<ExportFile>> godot = godotFiles(job, set);
        if (!godot) return godot.failure();
        files.insert(files.end(), godot->begin(), godot->end());
    }
    return std::nullopt;
}

// Where an export's cells come from: the levels they are made from in bands (prepared with
// alpha where a PNG file needs it), the job, and the loaded job whose twelve tiles are held whole.
struct SetSource {
    const JobSpec& job;
    std::shared_ptr<const TerrainLevels> levels;
    const LoadedJob* loaded = nullptr;
    const TileBands* tileBands = nullptr;
};

// The export of the set: the twelve tiles where the set has them (and `withTiles`), the cells'
// files, then the atlas and the Tiled and Godot files. A set with the twelve tiles writes its
// atlas for the map editors only; a set without writes it always, as its tiles.
Result<std::vector<ExportFile>> setExportFiles(const SetSource& from, ImageFormat format, const ExportChoice& choice,
                                               bool withTiles, int threads)
{
    const TerrainSet set = setBands(*from.levels).set;
    const int W = set.W, H = set.H;
    const std::optional<TwelveTiles> twelve = twelveTiles(set);
    const bool withAtlas = !twelve || choice.tiled || choice.godot;
    // Before anything is made: the tiles' coverage of a big loaded job takes a while.
    if (withAtlas && !terrainAtlasFits(set))
        // The twelve tiles' message counts their 4 x 4 atlas: a set of one variant that does not move.
        return Failure{twelve && set.variants == 1 && set.frames == 1 ? atlasTooBigMessage(choice, W, H) : terrainAtlasTooBigMessage(set)};
    std::vector<ExportFile> files;
    if (twelve && withTiles) {
        Result<std::vector<ExportFile>> tiles = from.loaded ? tileFiles(*from.loaded, format, threads)
                                                            : Result<std::vector<ExportFile>>(tileFilesInBands(*from.tileBands, format));
        if (!tiles) return tiles;
        files = std::move(*tiles);
        // Tiles made from the levels' bands keep the levels alive while they are written.
        if (!from.loaded)
            for (ExportFile& tile : files)
                tile.pieces = [levels = from.levels, pieces = std::move(tile.pieces)](const FilePieceSink& put) { return pieces(put); };
    }
    if (choice.cells)
        for (ExportFile& cell : cellFiles(from.levels, format)) files.push_back(std::move(cell));
    if (!withAtlas) return files;
    // PNG with godot: Godot has no colour key, and tileset.tsx names the one atlas.
    const ImageFormat atlasFormat = choice.godot ? ImageFormat::png : format;
    const std::string memoryLine = twelve ? atlasMemoryLine(choice) : "not enough memory for the atlas.";
    files.push_back(terrainAtlasFile(from.levels, atlasFormat, threads, memoryLine));
    if (const std::optional<Failure> failed = addMapEditorFiles(files, from.job, set, atlasFormat, choice)) return *failed;
    return files;
}

// The levels of a loaded job for an export in `format`: with alpha where a file is PNG.
Result<std::shared_ptr<const TerrainLevels>> exportLevels(const LoadedJob& loaded, ImageFormat format, const ExportChoice& choice)
{
    Result<TerrainLevels> levels = levelsOf(loaded.job, allLevelSources(loaded), {.withAlpha = format == ImageFormat::png || choice.godot});
    if (!levels) return levels.failure();
    return std::make_shared<const TerrainLevels>(std::move(*levels));
}

}  // namespace

std::string atlasTooBigMessage(const ExportChoice& choice, int W, int H)
{
    // Tiles of 5000 x 4096 are reported with an atlas of 20000 x 16384 and a tile limit of 4096 x
    // 4096. The 64-bit factors keep the products from overflowing an int.
    return "tiles of " + sizeText(W, H) + " are too big for " + atlasOwner(choice) + ": their atlas would be " +
           sizeText(std::int64_t{kAtlasColumns} * W, std::int64_t{kAtlasRows} * H) +
           " pixels, and Tiled and Godot load images of up to " + sizeText(kMostAtlasSide, kMostAtlasSide) +
           " (tiles of up to " + sizeText(kMostAtlasSide / kAtlasColumns, kMostAtlasSide / kAtlasRows) +
           ").\r\nnothing saved.";
}

Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads)
{
    if (const LoadedJob* const* held = std::get_if<const LoadedJob*>(&tiles)) {
        const LoadedJob& loaded = **held;
        const ImageFormat format = choice.format.value_or(loaded.sources.tileAFormat);
        const Result<std::shared_ptr<const TerrainLevels>> levels = exportLevels(loaded, format, choice);
        if (!levels) return levels.failure();
        return setExportFiles({loaded.job, *levels, &loaded}, format, choice, true, threads);
    }
    if (const JobLevels* levels = std::get_if<JobLevels>(&tiles)) {
        const TileBands* bottom = levels->levels->bands.empty() ? nullptr : &levels->levels->bands.front();
        const ImageFormat format = choice.format ? *choice.format : bottom->sources->tileAFormat;
        return setExportFiles({*levels->job, levels->levels, nullptr, bottom}, format, choice, true, threads);
    }
    const TileBands& bands = *std::get<const TileBands*>(tiles);
    const ImageFormat format = choice.format.value_or(bands.sources->tileAFormat);
    // The atlas of a PNG needs the bands' alpha, which bands prepared for BMP tiles lack.
    const bool alpha = format == ImageFormat::png || choice.godot;
    TerrainLevels one{2, bands.sources->W, bands.sources->H, {bands}};
    if (alpha && !bands.withAlpha) {
        Result<TileBands> withAlpha = prepareTileBands(bands.job, *bands.sources, true);
        if (!withAlpha) return Failure{withAlpha.error};
        one.bands.front() = std::move(*withAlpha);
    }
    return setExportFiles({bands.job, std::make_shared<const TerrainLevels>(std::move(one)), nullptr, &bands}, format, choice,
                          true, threads);
}

Result<std::vector<ExportFile>> atlasExportFiles(const LoadedJob& loaded, const ExportChoice& choice, int threads)
{
    const ImageFormat format = choice.format.value_or(loaded.sources.tileAFormat);
    ExportChoice atlasOnly = choice;
    atlasOnly.cells = false;
    const Result<std::shared_ptr<const TerrainLevels>> levels = exportLevels(loaded, format, choice);
    if (!levels) return levels.failure();
    return setExportFiles({loaded.job, *levels, &loaded}, format, atlasOnly, false, threads);
}
