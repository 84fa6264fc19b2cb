#include "export/save_tiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "export/output_folder.h"
#include "platform/bmp_write.h"
#include "platform/folders.h"
#include "platform/png_write.h"
#include "platform/work_threads.h"

namespace {

std::string tileFileName(std::size_t index, ImageFormat format)
{
    return std::string{static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10)} +
           imageExtension(format);
}

// Where the folder is, for the user: relative names under the current directory, absolute
// names as the folder's real path.
std::string shownPath(const std::string& folder)
{
    if (IsAbsolutePath(folder)) {
        const std::string real = RealPath(folder);
        return (real.empty() ? folder : real) + kPathSeparator;
    }
    return CurrentDirectory() + folder + kPathSeparator;
}

}  // namespace

ExportFile fileWithBytes(std::string name, std::vector<std::uint8_t> bytes)
{
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return {std::move(name), [shared] { return std::optional<std::vector<std::uint8_t>>(*shared); }};
}

std::string imageExtension(ImageFormat format)
{
    return format == ImageFormat::png ? ".png" : ".bmp";
}

std::optional<std::vector<std::uint8_t>> encodeImage(ImageFormat format, const Sprite& pixels, const Sprite& coverage)
{
    if (!SpriteExists(pixels)) return std::nullopt;
    try {
        if (format == ImageFormat::bmp) return encodeBmp24(pixels.width, pixels.height, pixels.pixels.data());
        // The writer asks for bands of rows: colour and alpha 255 where coverage is not black,
        // else transparent black; pixels past the coverage are transparent.
        const std::size_t covered = std::min(pixels.pixels.size(), coverage.pixels.size());
        const auto rows = [&](int first, int count, std::uint32_t* to) {
            const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(pixels.width);
            const std::size_t end = from + static_cast<std::size_t>(count) * static_cast<std::size_t>(pixels.width);
            const std::size_t coveredEnd = std::clamp(covered, from, end);
            for (std::size_t at = from; at < coveredEnd; ++at)
                *to++ = coverage.pixels[at] != 0 ? 0xFF000000u | (pixels.pixels[at] & 0x00FFFFFF) : 0;
            std::fill(to, to + (end - coveredEnd), 0u);
        };
        std::vector<std::uint8_t> bytes;
        const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
            bytes.insert(bytes.end(), piece, piece + count);
            return true;
        };
        if (!writePng(pixels.width, pixels.height, rows, append)) return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Result<std::vector<ExportFile>> tileFiles(const LoadedJob& loaded, ImageFormat format, int threads)
{
    // PNG alpha needs to know where each pixel came from; BMP files do not.
    auto coverage = std::make_shared<TransitionSet>();
    if (format == ImageFormat::png) {
        Result<TransitionSet> made = transitionCoverage(loaded.job, loaded.sources, threads);
        if (!made) return Failure{kSaveErrorMessage};
        *coverage = std::move(*made);
    }
    std::vector<ExportFile> files;
    for (std::size_t n = 0; n < loaded.tiles.size(); ++n) {
        const Sprite* tile = &loaded.tiles[n];
        files.push_back({tileFileName(n, format), [tile, coverage, format, n] {
                             return encodeImage(format, *tile, (*coverage)[n]);
                         }});
    }
    return files;
}

Result<std::string> exportFiles(const std::string& outputName, const std::vector<ExportFile>& files, int threads)
{
    const Failure failed{kSaveErrorMessage};
    const std::optional<std::string> suffix = createFreeFolder(outputName);
    if (!suffix) return failed;
    const std::string folder = outputName + *suffix + kPathSeparator;
    // After the first failure no further file is started.
    std::atomic<bool> broken{false};
    runInParallel(files.size(), threads, [&](std::size_t n) {
        if (broken) return;
        const std::optional<std::vector<std::uint8_t>> bytes = files[n].bytes();
        if (!bytes || !writeFileBytes(folder + files[n].name, *bytes)) broken = true;
    });
    if (!broken) return shownPath(outputName + *suffix);
    // All or nothing: the folder is new, so every file in it is this export's.
    for (const ExportFile& file : files) RemoveFile(folder + file.name);
    RemoveFolder(folder);
    return failed;
}

Result<std::string> saveTiles(const LoadedJob& loaded)
{
    const Result<std::vector<ExportFile>> files = tileFiles(loaded, loaded.sources.tileAFormat);
    if (!files) return Failure{files.error};
    return exportFiles(loaded.job.outputName, *files);
}
