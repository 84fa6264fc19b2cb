#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/output_folder.h"
#include "platform/file_io.h"
#include "platform/result.h"
#include "image/sprites.h"
#include "synth/loaded_job.h"
#include "synth/transition_set.h"

inline constexpr const char* kSaveErrorLine = "file- or directory-error while saving.";
inline constexpr const char* kSaveErrorMessage = "file- or directory-error while saving.\r\nnothing saved.";

// One file of an export: its name in the new folder and how to make its bytes, made only when
// it is written (nothing when they cannot be made); or, when `pieces` is set, how to write it a
// piece at a time (false when it cannot). When making it throws std::bad_alloc, the export's
// message begins with memoryLine, if there is one, in place of kSaveErrorLine.
struct ExportFile {
    std::string name;
    std::function<std::optional<std::vector<std::uint8_t>>()> bytes;
    std::function<bool(const FilePieceSink&)> pieces;
    std::string memoryLine = {};
};

// A file whose bytes are already made.
ExportFile fileWithBytes(std::string name, std::vector<std::uint8_t> bytes);

// The files of the loaded set's twelve tiles (none for a set without them): "NN.bmp", 24-bit, or "NN.png", 8-bit RGBA with alpha 255
// exactly where the tile took its pixel from tile A or tile B and that tile has something there,
// with blend the mixed alpha of a mixed pixel (transitionCoverage, made on up to `threads`
// threads). A file's bytes may be made on any
// thread, several at once.
Result<std::vector<ExportFile>> tileFiles(const LoadedJob& loaded, ImageFormat format, int threads = 1);

// The same twelve files, each made a band of rows at a time as it is written, so that neither
// the tiles nor their files are ever held whole; a PNG file's bands are asked for on free
// threads too (tileBandRows is safe for that). `bands` (prepared with alpha for PNG) must
// outlive the files.
std::vector<ExportFile> tileFilesInBands(const TileBands& bands, ImageFormat format);

// Rows [first, first + count) of an image, 0x00RRGGBB with alpha 0xFF or 0 in the top byte,
// into `to`.
using BandRows = std::function<void(int first, int count, std::uint32_t* to)>;

// Writes the width x height image of `rows` as a file of the format a band of rows at a time:
// a 24-bit BMP, its bands from the bottom up, alpha left out; or a PNG with the alpha, its
// transparent pixels black. concurrentBands promises that `rows` may be called from several
// threads at once for disjoint bands in any order: the PNG writer then asks for its bands on
// free threads (PngDeflate::concurrentBands); without it, bands come in order on the calling
// thread. False when a piece cannot be written, the size is too big for the format's writer
// or, for PNG, memory runs out.
bool writeImageInBands(ImageFormat format, int width, int height, const BandRows& rows, const FilePieceSink& put,
                       bool concurrentBands = false);

// An image file of the format held whole, as writeImageInBands writes it: the pixels, and for
// PNG the coverage's grey (its blue byte) as alpha, as transitionCoverage gives it.
std::optional<std::vector<std::uint8_t>> encodeImage(ImageFormat format, const Sprite& pixels, const Sprite& coverage);

// The file name's ending for the format: ".bmp" or ".png".
std::string imageExtension(ImageFormat format);

// An export's folder, claimed before its files are made: made by the export, empty, and the
// export's alone. `path` is the output name with its suffix, as the files are written into it;
// `shown` the folder as exportFiles gives it when it is done.
struct ExportFolder {
    std::string path;
    std::string shown;
};

// The first free folder for outputName (createFreeFolder), made now, and how it is shown; the
// failures exportFiles gives when it cannot make its folder (a relative outputName without the
// current directory to show it under: nothing made). Exports that claim their folders one after
// the other get the names in that order, however long each one's files then take.
Result<ExportFolder> claimExportFolder(const std::string& outputName, MissingParents parents = MissingParents::fail);

// claimExportFolder for the job's output folder, by the job's rule for missing parent folders.
Result<ExportFolder> claimExportFolder(const JobSpec& job);

// Writes the files into a folder claimed for them and gives its shown path; on any failure it
// removes what it wrote and the folder, with the messages of exportFiles.
Result<std::string> exportFilesInto(const ExportFolder& folder, const std::vector<ExportFile>& files, int threads = 1);

// Creates the first free folder for outputName and writes the files into it: in order with one
// thread, else each file's bytes made and written on one of up to `threads` threads. Gives the
// folder's full path ending with the separator. On any failure, a file that throws included, it
// removes what it wrote and gives kSaveErrorMessage (for a file that runs out of memory, its
// memoryLine and "nothing saved."), so a folder it reports holds every file complete; when
// something of it cannot be removed, that first line and a line "could not remove 'PATH'" for
// each file or folder that stayed. The failure's cause names what stood in the way
// (createFreeFolder) or the first file that could not be written ("can't write 'grass/03.bmp'").
// A relative outputName needs the current directory for the path shown: without it nothing is
// written.
Result<std::string> exportFiles(const std::string& outputName, const std::vector<ExportFile>& files, int threads = 1,
                                MissingParents parents = MissingParents::fail);

// exportFiles into the job's output folder, by the job's rule for missing parent folders.
Result<std::string> exportFiles(const JobSpec& job, const std::vector<ExportFile>& files, int threads = 1);

// F2: the job's export (jobExportFiles: the twelve tiles in the format of tile A's file) into
// the job's output folder.
Result<std::string> saveTiles(const LoadedJob& loaded);
