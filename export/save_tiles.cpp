#include "export/save_tiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>

#include "export/job_files.h"
#include "export/output_folder.h"
#include "image/bmp_write.h"
#include "image/pixel_format.h"
#include "platform/folders.h"
#include "platform/pixel_pages.h"
#include "image/png_write.h"
#include "platform/work_threads.h"

namespace {

std::string tileFileName(std::size_t index, ImageFormat format)
{
    return std::string{static_cast<char>('0' + index / 10), static_cast<char>('0' + index % 10)} +
           imageExtension(format);
}

// Where the folder is, for the user: relative names under the current directory (`current`),
// absolute names as the folder's real path; in the platform's separators throughout.
std::string shownPath(const std::string& current, const std::string& folder)
{
    if (IsAbsolutePath(folder)) {
        const std::string real = RealPath(folder);
        return WithPlatformSeparators((real.empty() ? folder : real) + kPathSeparator);
    }
    return WithPlatformSeparators(current + folder + kPathSeparator);
}

// Writes one file of an export into folder; not written when it could not be made or written.
FileWrite writeExportFile(const std::string& folder, const ExportFile& file)
{
    const std::string path = folder + file.name;
    if (file.pieces) return writeFileInPieces(path, file.pieces);
    const std::optional<std::vector<std::uint8_t>> bytes = file.bytes();
    if (!bytes) return {};
    return writeFileBytes(path, *bytes);
}

// All or nothing: the folder is new, so every file in it is this export's. The message says why
// (firstLine) and names what could not be removed, and then no longer says that nothing was saved.
std::string removeExport(const std::string& folder, const std::vector<ExportFile>& files, const std::string& firstLine)
{
    std::string stayed;
    for (const ExportFile& file : files)
        if (!RemoveFile(folder + file.name)) stayed += "\r\ncould not remove '" + WithPlatformSeparators(folder + file.name) + "'";
    if (!RemoveFolder(folder)) stayed += "\r\ncould not remove '" + WithPlatformSeparators(folder) + "'";
    return firstLine + (stayed.empty() ? "\r\nnothing saved." : stayed);
}

int rowsPerBand(int width, int height)
{
    return static_cast<int>(std::clamp<std::size_t>(kBandPixels / static_cast<std::size_t>(width), 1,
                                                    static_cast<std::size_t>(height)));
}

// A BMP file's rows are bottom-up: the bands go from the bottom of the image to its top.
bool writeBmpInBands(int width, int height, const BandRows& rows, const FilePieceSink& put)
{
    const int most = rowsPerBand(width, height);
    const std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[static_cast<std::size_t>(most) * width]);
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[static_cast<std::size_t>(most) * bmp24RowBytes(width)]);
    const std::array<std::uint8_t, kBmp24Headers> headers = bmp24Headers(width, height);
    if (!put(headers.data(), headers.size())) return false;
    for (int end = height; end > 0; end -= most) {
        const int first = std::max(0, end - most), count = end - first;
        rows(first, count, pixels.get());
        encodeBmp24Rows(width, count, pixels.get(), bytes.get());
        if (!put(bytes.get(), static_cast<std::size_t>(count) * bmp24RowBytes(width))) return false;
    }
    return true;
}

bool writePngInBands(int width, int height, const BandRows& rows, const FilePieceSink& put, bool concurrentBands)
{
    // Each call writes only its own band of `to`: safe for concurrent bands when `rows` is.
    const auto withAlpha = [&rows, width](int first, int count, std::uint32_t* to) {
        rows(first, count, to);
        const std::size_t pixels = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < pixels; ++i) to[i] = to[i] >> 24 != 0 ? to[i] : 0;  // transparent black
    };
    PngDeflate deflate;
    deflate.concurrentBands = concurrentBands;
    return writePng(width, height, withAlpha, put, deflate);
}

}  // namespace

bool writeImageInBands(ImageFormat format, int width, int height, const BandRows& rows, const FilePieceSink& put,
                       bool concurrentBands)
{
    return format == ImageFormat::bmp ? writeBmpInBands(width, height, rows, put)
                                      : writePngInBands(width, height, rows, put, concurrentBands);
}

ExportFile fileWithBytes(std::string name, std::vector<std::uint8_t> bytes)
{
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return {std::move(name), [shared] { return std::optional<std::vector<std::uint8_t>>(*shared); }, {}};
}

std::string imageExtension(ImageFormat format)
{
    return format == ImageFormat::png ? ".png" : ".bmp";
}

std::optional<std::vector<std::uint8_t>> encodeImage(ImageFormat format, const Sprite& pixels, const Sprite& coverage)
{
    if (!SpriteExists(pixels)) return std::nullopt;
    // The banded writer's rows from the held sprites: for PNG the coverage's grey as alpha, pixels
    // past the coverage transparent; a BMP file leaves alpha out. The rows only read the two
    // sprites, so bands may be asked for at once.
    const bool withAlpha = format == ImageFormat::png;
    const std::size_t covered = std::min(pixels.pixels.size(), coverage.pixels.size());
    const auto rows = [&](int first, int count, std::uint32_t* to) {
        const std::size_t from = static_cast<std::size_t>(first) * static_cast<std::size_t>(pixels.width);
        const std::size_t end = from + static_cast<std::size_t>(count) * static_cast<std::size_t>(pixels.width);
        for (std::size_t at = from; at < end; ++at) {
            const std::uint32_t alpha = !withAlpha ? 0xFF : at < covered ? coverage.pixels[at] & 0xFF : 0;
            *to++ = alpha << 24 | (pixels.pixels[at] & 0x00FFFFFF);
        }
    };
    std::vector<std::uint8_t> bytes;
    const auto append = [&bytes](const std::uint8_t* piece, std::size_t count) {
        bytes.insert(bytes.end(), piece, piece + count);
        return true;
    };
    try {
        if (!writeImageInBands(format, pixels.width, pixels.height, rows, append, true)) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return bytes;
}

Result<std::vector<ExportFile>> tileFiles(const LoadedJob& loaded, ImageFormat format, int threads)
{
    const std::optional<TwelveTiles> twelve = twelveTiles(loaded.set);
    if (!twelve) return std::vector<ExportFile>{};
    // PNG alpha needs to know where each pixel came from; BMP files do not.
    auto coverage = std::make_shared<TransitionSet>();
    if (format == ImageFormat::png) {
        Result<TransitionSet> made = transitionCoverage(loaded.job, loaded.sources, threads);
        if (!made) return Failure{kSaveErrorMessage, "not enough memory"};
        *coverage = std::move(*made);
    }
    std::vector<ExportFile> files;
    for (std::size_t n = 0; n < twelve->cells.size(); ++n) {
        const Sprite* tile = &loaded.cells[static_cast<std::size_t>(twelve->cells[n])];
        files.push_back({tileFileName(n, format), [tile, coverage, format, n] {
                             return encodeImage(format, *tile, (*coverage)[n]);
                         }, {}});
    }
    return files;
}

std::vector<ExportFile> tileFilesInBands(const TileBands& bands, ImageFormat format)
{
    std::vector<ExportFile> files;
    for (std::size_t n = 0; n < std::tuple_size_v<TransitionSet>; ++n)
        files.push_back({tileFileName(n, format), {}, [&bands, format, n](const FilePieceSink& put) {
                             const auto rows = [&bands, n](int first, int count, std::uint32_t* to) {
                                 tileBandRows(bands, n, first, count, to);
                             };
                             try {
                                 return writeImageInBands(format, bands.sources->W, bands.sources->H, rows, put, true);
                             } catch (const std::bad_alloc&) {
                                 return false;
                             }
                         }});
    return files;
}

Result<ExportFolder> claimExportFolder(const std::string& outputName, MissingParents parents)
{
    std::string current;
    if (!IsAbsolutePath(outputName)) {
        const Result<std::string> found = CurrentDirectory();
        if (!found) return Failure{found.error + ".\r\nnothing saved."};
        current = *found;
    }
    const Result<std::string> suffix = createFreeFolder(outputName, parents);
    if (!suffix) return Failure{kSaveErrorMessage, suffix.error};
    return ExportFolder{outputName + *suffix, shownPath(current, outputName + *suffix)};
}

Result<ExportFolder> claimExportFolder(const JobSpec& job)
{
    return claimExportFolder(job.outputName, job.createOutputParents ? MissingParents::create : MissingParents::fail);
}

Result<std::string> exportFilesInto(const ExportFolder& claimed, const std::vector<ExportFile>& files, int threads)
{
    const std::string folder = claimed.path + kPathSeparator;
    // After the first failure no further file is started. A file that throws (no memory for a
    // band buffer, say) fails like one that cannot be written: the export is taken back. The
    // first file to fail is named in the cause; the first file short of memory that says what it
    // is for gives the message its first line.
    std::atomic<std::size_t> broken{files.size()};
    std::mutex noting;
    std::string firstLine;
    std::vector<std::string> reasons(files.size());  // why each file that failed did
    // Fewer files than threads (an atlas beside a few small files): the threads the files do not
    // take are started too, for the big file's own parallel work to find free.
    startHelpers(threads);
    const PixelPagesForWork writtenOn(pixelPagesFor(threads));  // the files' buffers are made and filled side by side
    runInParallel(files.size(), threads, [&](std::size_t n) {
        if (broken != files.size()) return;
        FileWrite written;
        try {
            written = writeExportFile(folder, files[n]);
        } catch (const std::bad_alloc&) {
            const std::lock_guard<std::mutex> noted(noting);
            if (firstLine.empty()) firstLine = files[n].memoryLine;
        } catch (const std::exception& e) {
            // A library's own failure (zlib's, say): its words go on the cause line.
            written.reason = e.what();
        }
        reasons[n] = written.reason;
        std::size_t none = files.size();
        if (!written) broken.compare_exchange_strong(none, n);
    });
    if (broken == files.size()) return claimed.shown;
    const std::string& reason = reasons[broken];
    return Failure{removeExport(folder, files, firstLine.empty() ? kSaveErrorLine : firstLine),
                   "can't write '" + WithPlatformSeparators(folder + files[broken].name) + "'" + (reason.empty() ? "" : ": " + reason)};
}

Result<std::string> exportFiles(const std::string& outputName, const std::vector<ExportFile>& files, int threads,
                                MissingParents parents)
{
    const Result<ExportFolder> folder = claimExportFolder(outputName, parents);
    if (!folder) return folder.failure();
    return exportFilesInto(*folder, files, threads);
}

Result<std::string> exportFiles(const JobSpec& job, const std::vector<ExportFile>& files, int threads)
{
    return exportFiles(job.outputName, files, threads, job.createOutputParents ? MissingParents::create : MissingParents::fail);
}

Result<std::string> saveTiles(const LoadedJob& loaded)
{
    const Result<std::vector<ExportFile>> files = jobExportFiles(&loaded, {});
    if (!files) return files.failure();
    return exportFiles(loaded.job, *files);
}
