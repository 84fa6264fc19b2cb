#include "export/job_files.h"

#include "export/godot_files.h"
#include "export/tiled_files.h"

Result<std::vector<ExportFile>> jobExportFiles(ExportTiles tiles, const ExportChoice& choice, int threads)
{
    if (const TileBands* const* bands = std::get_if<const TileBands*>(&tiles)) {
        if (choice.tiled || choice.godot) return Failure{"the Tiled and Godot files need the whole set of tiles"};
        return tileFilesInBands(**bands, choice.format.value_or((*bands)->sources->tileAFormat));
    }
    const LoadedJob& loaded = *std::get<const LoadedJob*>(tiles);
    const ImageFormat format = choice.format.value_or(loaded.sources.tileAFormat);
    Result<std::vector<ExportFile>> files = tileFiles(loaded, format, threads);
    if (!files) return files;
    if (choice.tiled || choice.godot) {
        // Godot has no colour key: with godot the one atlas is PNG, and tileset.tsx names it.
        Result<std::vector<ExportFile>> tiled = tiledFiles(loaded, choice.godot ? ImageFormat::png : format);
        if (!tiled) return tiled;
        if (!choice.tiled) tiled->resize(1);  // the atlas, which tiledFiles gives first
        files->insert(files->end(), tiled->begin(), tiled->end());
    }
    if (choice.godot) {
        Result<std::vector<ExportFile>> godot = godotFiles(loaded);
        if (!godot) return godot;
        files->insert(files->end(), godot->begin(), godot->end());
    }
    return files;
}
