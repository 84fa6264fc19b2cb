#include "app/job_writer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/job_file.h"
#include "app/toml_job.h"
#include "image/png_write.h"
#include "image/sprites.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"
#include "synth/colour_keys.h"
#include "synth/footprint.h"
#include "synth/sources.h"
#include "synth/starter_masks.h"
#include "synth/terrain_levels.h"

namespace {

constexpr std::array<const char*, 3> kMaskEndings = {"-mask-west.png", "-mask-southwest.png", "-mask-northwest.png"};

// A job with nothing but the shape of `job`, as a TOML job writes it: isometric 1 or 0, a row
// shift of 1 only for an isometric job (square tiles ignore it), and how its textures are placed.
JobSpec withShapeOf(const JobSpec& job)
{
    JobSpec shaped;
    shaped.isometric = job.isometric != 0 ? 1 : 0;
    shaped.rowShift = shaped.isometric && job.rowShift != 0 ? 1 : 0;
    shaped.textures = job.textures;
    return shaped;
}

// The path up to and with its last separator ("" for a name in the current folder).
std::string folderOf(const std::string& path)
{
    return path.substr(0, FileNameStart(path));
}

std::string alreadyExists(const std::string& path)
{
    return "'" + path + "' already exists; nothing written.";
}

// The first of the paths that names anything.
std::optional<std::string> firstExisting(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (StampFile(path).exists) return path;
    return std::nullopt;
}

// Writes each file under its name, in order, never over anything; on a failure removes those it
// wrote and gives the message, with the system's reason for a write that failed as its cause.
std::optional<Failure> writeAllNew(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files)
{
    for (std::size_t n = 0; n < files.size(); ++n) {
        std::string reason;
        const NewFile written = writeNewFileBytes(files[n].first, files[n].second, &reason);
        if (written == NewFile::written) continue;
        std::string text = written == NewFile::nameTaken ? alreadyExists(files[n].first) : "can't write '" + files[n].first + "'!";
        for (std::size_t k = 0; k < n; ++k)
            if (!RemoveFile(files[k].first)) text += "\r\ncould not remove '" + files[k].first + "'";
        return Failure{text, reason};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A starter mask as a PNG file: red, green, transparent outside.
std::vector<std::uint8_t> maskPng(const std::vector<MaskPixel>& mask, int W, int H)
{
    std::vector<std::uint32_t> rows(mask.size());
    std::vector<bool> opaque(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        rows[i] = mask[i] == MaskPixel::tileA ? 0xFF0000u : mask[i] == MaskPixel::tileB ? 0x00FF00u : 0u;
        opaque[i] = mask[i] != MaskPixel::outside;
    }
    return encodePng(W, H, rows.data(), opaque);
}

// A mask layer of a job's sources as a PNG file: its colours, transparent where it has none
// (black, or outside a smaller mask's image), which loads back as the same grid for the
// compositor.
std::vector<std::uint8_t> gridPng(const ColourGrid& grid)
{
    std::vector<std::uint32_t> rows(grid.cells.size());
    std::vector<bool> opaque(grid.cells.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Colour c = grid.cells[i];
        opaque[i] = c != 0 && c != kInvalidColour;
        rows[i] = opaque[i] ? pixelFromColour(c) : 0u;
    }
    return encodePng(grid.width, grid.height, rows.data(), opaque);
}

// Where the image has something (not black in a BMP, at least half alpha in a PNG, as the
// loader counts it), as a footprint.
Footprint footprintOfImage(const Sprite& tile, const ImageFileFacts& facts)
{
    ThereMap there(static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height));
    for (std::size_t i = 0; i < there.size(); ++i) there[i] = facts.opaque.empty() ? tile.pixels[i] != 0 : static_cast<bool>(facts.opaque[i]);
    return footprintOf(there, tile.width, tile.height);
}

// The path in absolute form, or empty when it depends on a current folder of another drive
// ("D:tiles" on Windows).
std::string absoluteForm(const std::string& path, const std::string& current)
{
    if (!IsAbsolutePath(path)) return current + path;
    if (FileSystemRootLength(path) > 0) return path;
    // "\tiles" on Windows: on the current folder's drive.
    if (IsPathSeparator(path[0]) && FileSystemRootLength(current) > 0 && current[1] == ':') return current.substr(0, 2) + path;
    return "";
}

// An absolute path as the folder it is in, as far as it exists (links resolved), and the rest of
// it as written.
struct Anchored {
    std::string base;
    std::string rest;
};
Anchored anchored(const std::string& absolute)
{
    const std::size_t root = FileSystemRootLength(absolute);
    for (std::size_t cut = absolute.size();;) {
        std::size_t start = cut;
        while (start > root && !IsPathSeparator(absolute[start - 1])) --start;
        if (start <= root) return {absolute.substr(0, root), absolute.substr(root)};
        const std::string real = RealPath(absolute.substr(0, start - 1));
        if (!real.empty() && FileSystemRootLength(real) > 0) return {real, absolute.substr(start)};
        cut = start - 1;
    }
}

// A root and the names after it; "." left out.
struct PathNames {
    std::string root;
    std::vector<std::string> names;
};
PathNames pathNames(const std::string& path)
{
    const std::size_t root = FileSystemRootLength(path);
    PathNames split{path.substr(0, root), {}};
    for (std::size_t at = root; at < path.size();) {
        std::size_t end = at;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        const std::string name = path.substr(at, end - at);
        if (!name.empty() && name != ".") split.names.push_back(name);
        at = end + 1;
    }
    return split;
}

std::string withSlashes(std::string path)
{
    for (char& c : path)
        if (IsPathSeparator(c)) c = '/';
    return path;
}

}  // namespace

Result<std::string> pathFromFolder(const std::string& folder, const std::string& path, AbsolutePaths absolutes)
{
    if (absolutes == AbsolutePaths::kept && IsAbsolutePath(path)) return path;
    const Result<std::string> current = CurrentDirectory();
    if (!current) return Failure{current.error};
    const std::string realFolder = RealPath(folder.empty() ? "." : folder);
    if (realFolder.empty() || FileSystemRootLength(realFolder) == 0) return Failure{"can't find the folder '" + folder + "'"};
    const std::string absolute = absoluteForm(path, *current);
    if (absolute.empty()) return path;
    const Anchored target = anchored(absolute);
    const PathNames from = pathNames(realFolder), to = pathNames(target.base);
    if (!SameFileName(from.root, to.root)) {
        const bool joined = target.base.empty() || IsPathSeparator(target.base.back());
        return target.base + (joined ? "" : std::string(1, kPathSeparator)) + target.rest;
    }
    std::size_t common = 0;
    while (common < from.names.size() && common < to.names.size() && SameFileName(from.names[common], to.names[common])) ++common;
    std::string relative;
    for (std::size_t n = common; n < from.names.size(); ++n) relative += "../";
    for (std::size_t n = common; n < to.names.size(); ++n) relative += to.names[n] + "/";
    relative += withSlashes(target.rest);
    return relative.empty() ? "." : relative;
}

std::vector<std::string> newJobFiles(const NewJob& job)
{
    std::string stem = job.jobPath;
    if (stem.ends_with(kTomlJobEnding)) stem.resize(stem.size() - std::string_view(kTomlJobEnding).size());
    std::vector<std::string> files = {job.jobPath};
    for (std::size_t n = 0; n < (job.shape == JobShape::isometric ? 3u : 2u); ++n) files.push_back(stem + kMaskEndings[n]);
    return files;
}

Result<std::vector<std::string>> writeNewJob(const NewJob& request)
{
    ImageFileFacts facts;
    const Result<Sprite> tileA = LoadSpriteImage(request.tileAPath, &facts);
    if (!tileA) return Failure{"can't load '" + request.tileAPath + "'!", tileA.error};
    const bool isometric = request.shape == JobShape::isometric;
    const int W = tileA->width, H = tileA->height;
    if (!isometric && W != H)
        return Failure{"'" + request.tileAPath + "' is " + std::to_string(W) + " x " + std::to_string(H) +
                       ": a square job needs square tiles (--shape isometric takes any size)."};
    const std::vector<std::string> files = newJobFiles(request);
    if (const std::optional<std::string> taken = firstExisting(files)) return Failure{alreadyExists(*taken)};

    const std::string folder = folderOf(request.jobPath);
    const std::string cannotWrite = "can't write '" + request.jobPath + "'";
    // The starter masks fill tile A's shape; an isometric tile A that covers its whole
    // rectangle shows none, and gets our own diamond of its size. One whose last row holds
    // nothing (while another row holds something) gets row_shift = 1.
    const Footprint tileAShape = footprintOfImage(*tileA, facts);
    const DiamondRows rows = isometric && tileAShape.bottom < H - 1 ? DiamondRows::lastEmpty : DiamondRows::whole;
    const Footprint shape = maskFootprint(tileAShape, isometric, rows);
    JobSpec job;
    for (const auto& [from, to] : {std::pair{&request.tileAPath, &job.tileAPath}, std::pair{&request.tileBPath, &job.tileBPath}}) {
        const Result<std::string> path = pathFromFolder(folder, *from, AbsolutePaths::madeRelative);
        if (!path) return Failure{cannotWrite + ": " + path.error + "."};
        *to = *path;
    }
    for (std::size_t n = 1; n < files.size(); ++n) job.maskPath[n - 1] = files[n].substr(FileNameStart(files[n]));
    const std::string name = request.jobPath.substr(FileNameStart(request.jobPath));
    job.outputName = name.substr(0, name.size() - std::string_view(kTomlJobEnding).size());
    job.isometric = isometric ? 1 : 0;
    job.rowShift = rows == DiamondRows::lastEmpty ? 1 : 0;
    job.textures = Textures::inPlace;
    std::vector<std::string> comments = {
        "A quiltforge job, made by quiltforge-batch --new. Paths are taken from this file's folder.",
        "Tile A (the first terrain) shows where the masks are red, tile B where they are green.",
        "The masks are starters with straight borders; paint over them."};
    if (isometric)
        comments.push_back(job.rowShift ? "row_shift = 1: the diamonds leave their last row empty, as tile A does."
                                        : "row_shift = 0: the diamonds fill the tile's whole height, as tile A does.");
    const Result<std::string> text = tomlJobText(job, comments);
    if (!text) return Failure{cannotWrite + ": " + text.error + "."};

    // The masks first, the job last: a job file that exists names masks that do.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> written;
    for (std::size_t n = 1; n < files.size(); ++n) {
        std::vector<std::uint8_t> png = maskPng(starterMask(static_cast<int>(n - 1), shape, isometric), W, H);
        if (png.empty()) return Failure{"can't write '" + files[n] + "'!"};
        written.emplace_back(files[n], std::move(png));
    }
    written.emplace_back(files[0], textBytes(*text));
    if (std::optional<Failure> failed = writeAllNew(written)) return *failed;
    return files;
}

std::string tomlJobPath(const std::string& classicPath)
{
    std::string path = classicPath;
    const std::size_t start = FileNameStart(path);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    bool txt = path.size() >= start + 4;
    for (std::size_t i = 0; txt && i < 4; ++i) txt = lower(path[path.size() - 4 + i]) == ".txt"[i];
    if (txt) path.resize(path.size() - 4);
    return path + kTomlJobEnding;
}

Result<std::string> convertClassicJob(const std::string& classicPath, ClassicPaths classicPaths)
{
    const Result<JobSpec> classic = readJobFile(classicPath, classicPaths);
    if (!classic) return Failure{classic.error};
    const std::string target = tomlJobPath(classicPath);
    if (StampFile(target).exists) return Failure{alreadyExists(target)};
    const std::string folder = folderOf(classicPath);
    const std::string cannotWrite = "can't write '" + target + "'";
    JobSpec job = withShapeOf(*classic);
    const std::pair<const std::string*, std::string*> paths[] = {
        {&classic->tileAPath, &job.tileAPath}, {&classic->tileBPath, &job.tileBPath}, {&classic->maskPath[0], &job.maskPath[0]},
        {&classic->maskPath[1], &job.maskPath[1]}, {&classic->maskPath[2], &job.maskPath[2]}, {&classic->outputName, &job.outputName}};
    for (const auto& [from, to] : paths) {
        if (from->empty() || (from == &classic->maskPath[2] && !job.isometric)) continue;
        const Result<std::string> path = pathFromFolder(folder, *from, AbsolutePaths::kept);
        if (!path) return Failure{cannotWrite + ": " + path.error + "."};
        *to = *path;
    }
    const Result<std::string> text = tomlJobText(
        job, {"A quiltforge job, converted from a classic job file by quiltforge-batch --to-toml.",
              "Paths are taken from this file's folder."});
    if (!text) return Failure{cannotWrite + ": " + text.error + "."};
    if (std::optional<Failure> failed = writeAllNew({{target, textBytes(*text)}})) return *failed;
    return target;
}

Result<std::vector<std::string>> writeJobMasks(const std::string& folder, const std::string& jobPath, ClassicPaths paths)
{
    const Result<JobSpec> job = readJob(jobPath, paths);
    if (!job) return job.failure();
    // Its job file would name one mask of each key: the other variants' would be lost.
    if (job->variants.count > 1)
        return Failure{"can't write the masks of '" + jobPath + "': its cells have " + std::to_string(job->variants.count) +
                       " variants, and --write-masks writes the masks of a job of one"};
    // Nor could it name a strip's frames or a moving border's.
    if (job->frames.count > 1)
        return Failure{"can't write the masks of '" + jobPath + "': its cells have " + std::to_string(job->frames.count) +
                       " frames, and --write-masks writes the masks of a still job"};
    // The masks of every terrain that has its own: terrain 2's in its level, each upper one's
    // in the level it is tile B of.
    std::vector<int> owners = {1};
    for (std::size_t n = 0; n < job->upperTerrains.size(); ++n)
        if (job->upperTerrains[n].ownMasks) owners.push_back(static_cast<int>(n) + 2);
    // Every level is loaded, bottom first, so that a tile of another size is refused as the job
    // itself refuses it, naming that tile.
    std::vector<Sources> sources;
    for (int level = 1; level < terrainCount(*job); ++level) {
        Result<Sources> loaded = loadSources(levelJob(*job, level));
        if (!loaded) return loaded.failure();
        if (std::find(owners.begin(), owners.end(), level) != owners.end()) sources.push_back(std::move(*loaded));
    }

    // The new job: the same tiles, seen from the new folder; the masks beside it by name; its
    // output in the new folder.
    const std::string name = jobPath.substr(FileNameStart(jobPath));
    const std::string jobName = name.ends_with(kTomlJobEnding) ? name : tomlJobPath(name);
    const std::string inFolder = folder + (IsPathSeparator(folder.back()) ? "" : std::string(1, kPathSeparator));
    const std::size_t masks = job->isometric != 0 ? 3 : 2;
    JobSpec written = withShapeOf(*job);
    written.terrainAName = job->terrainAName;
    written.terrainBName = job->terrainBName;
    // The masks' mixed colours mix only with blend, which soft generated borders imply.
    written.blend = job->blend;
    const std::string output = job->outputName.substr(FileNameStart(job->outputName));
    written.outputName = output.empty() ? jobName.substr(0, jobName.size() - std::string_view(kTomlJobEnding).size()) : output;
    // Terrain 2's masks keep their plain names; an upper terrain's are named after it:
    // terrain-3-mask-west.png.
    const auto maskName = [](int level, std::size_t n) {
        return (level == 1 ? std::string() : "terrain-" + std::to_string(level + 1)) + (level == 1 ? kMaskEndings[n] + 1 : kMaskEndings[n]);
    };
    for (std::size_t n = 0; n < masks; ++n) written.maskPath[n] = maskName(1, n);
    for (const UpperTerrain& upper : job->upperTerrains) {
        UpperTerrain& copy = written.upperTerrains.emplace_back();
        copy.name = upper.name;
        copy.ownMasks = upper.ownMasks;
    }
    for (std::size_t k = 1; k < owners.size(); ++k)
        for (std::size_t n = 0; n < masks; ++n)
            written.upperTerrains[static_cast<std::size_t>(owners[k] - 2)].maskPath[n] = maskName(owners[k], n);
    const std::string cannotWrite = "can't write '" + inFolder + jobName + "'";
    // The folder is made last, so the tiles' paths are taken against the current one's view of
    // it: the folder it will be in, and its name.
    const std::string parent = folderOf(folder.substr(0, folder.size() - (IsPathSeparator(folder.back()) ? 1 : 0)));
    std::vector<std::pair<const std::string*, std::string*>> tiles = {{&job->tileAPath, &written.tileAPath},
                                                                       {&job->tileBPath, &written.tileBPath}};
    for (std::size_t n = 0; n < job->upperTerrains.size(); ++n)
        tiles.emplace_back(&job->upperTerrains[n].tilePath, &written.upperTerrains[n].tilePath);
    for (const auto& [from, to] : tiles) {
        const Result<std::string> fromParent = pathFromFolder(parent, *from, AbsolutePaths::madeRelative);
        if (!fromParent) return Failure{cannotWrite + ": " + fromParent.error + "."};
        *to = IsAbsolutePath(*fromParent) ? *fromParent : "../" + *fromParent;
    }
    const Result<std::string> text = tomlJobText(
        written, {"A quiltforge job, made by quiltforge-batch --write-masks. Paths are taken from this file's folder.",
                  "The masks beside it are the ones the job it came from used; paint over them."});
    if (!text) return Failure{cannotWrite + ": " + text.error + "."};

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (std::size_t k = 0; k < owners.size(); ++k) {
        for (std::size_t n = 0; n < masks; ++n) {
            const std::string file = inFolder + maskName(owners[k], n);
            std::vector<std::uint8_t> png = gridPng(sources[k].maskStack.layers[n]);
            if (png.empty()) return Failure{"can't write '" + file + "'!"};
            files.emplace_back(file, std::move(png));
        }
    }
    files.emplace_back(inFolder + jobName, textBytes(*text));

    std::string reason;
    const NewFolder made = CreateNewFolder(folder, &reason);
    if (made == NewFolder::nameTaken) return Failure{alreadyExists(folder)};
    if (made != NewFolder::created) return Failure{"can't make the folder '" + folder + "'!", reason};
    if (std::optional<Failure> failed = writeAllNew(files)) {
        RemoveFolder(folder);
        return *failed;
    }
    std::vector<std::string> names;
    names.push_back(files.back().first);
    for (std::size_t n = 0; n + 1 < files.size(); ++n) names.push_back(files[n].first);
    return names;
}
