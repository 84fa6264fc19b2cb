#pragma once
// The batch command's helpers that write job files: a new TOML job with starter masks beside it
// (--new), and a classic job written again as a TOML job (--to-toml). Neither ever replaces a
// file, and a failure leaves nothing behind.
#include <string>
#include <vector>

#include "app/job_file.h"
#include "platform/result.h"

enum class JobShape { square, isometric };

struct NewJob {
    std::string jobPath;  // NAME.quilt.toml
    JobShape shape = JobShape::square;
    std::string tileAPath;  // relative to the current folder, or absolute
    std::string tileBPath;
};

inline constexpr const char* kTomlJobEnding = ".quilt.toml";

// The files --new writes, in the order it prints them: the job, then beside it NAME-mask-west.png,
// NAME-mask-southwest.png and, isometric only, NAME-mask-northwest.png (NAME: the job's file
// name without ".quilt.toml").
std::vector<std::string> newJobFiles(const NewJob& job);

// Reads tile A for the tile size (a square job needs a square tile) and its shape (its footprint:
// where it has something), writes the starter masks (synth/starter_masks.h) for that shape as PNG
// files of that size, transparent outside it, and the TOML job naming the tiles relative to its
// own folder, and gives the paths written in newJobFiles' order. An isometric tile A that covers
// its whole rectangle gets our own diamond of its size; one whose last row holds nothing gets
// row_shift = 1. Nothing is written
// when any of the names exists ("'NAME' already exists; nothing written.", the first of them), tile
// A cannot be loaded ("can't load 'TILE'!", with what is wrong with the file as the cause) or a
// file cannot be written; what was written is then removed again.
Result<std::vector<std::string>> writeNewJob(const NewJob& job);

// --write-masks: makes `folder` (which must not exist yet) and writes into it the masks the job
// uses, drawn or generated, as PNG files (mask-west.png, mask-southwest.png and, isometric only,
// mask-northwest.png: the masks' colours, transparent where they have none; an upper terrain's
// own masks as terrain-3-mask-west.png and the like) and a TOML job of
// the job file's name (a classic job's with .txt replaced by .quilt.toml) that names them and the
// job's tiles, so that it makes the same tiles, into an output folder of its own in `folder`.
// Gives the paths written, the job first. Nothing is written when the job cannot be read or its
// images loaded (their messages), or the folder exists ("'DIR' already exists; nothing
// written."); a file that cannot be written leaves nothing behind. A job of several variants is
// refused: its job file would name one mask of each key.
Result<std::vector<std::string>> writeJobMasks(const std::string& folder, const std::string& jobPath,
                                               ClassicPaths paths = ClassicPaths::fromCurrentDirectory);

// The TOML job beside a classic job file: its name with a final ".txt" replaced by ".quilt.toml",
// else with ".quilt.toml" appended.
std::string tomlJobPath(const std::string& classicPath);

// Reads the classic job file and writes the same job as a TOML job at tomlJobPath: every relative
// path (tiles, masks, output), relative to the current folder in the classic job (or, with
// ClassicPaths::fromJobFolder, to the job file's), made relative to the new file's folder;
// absolute ones as they are. The shape, the row shift (isometric jobs only:
// square tiles ignore it) and the output's name stay; no terrain names, so that the exports name
// the terrains after the tile files, as for the classic job. Gives the new file's path.
Result<std::string> convertClassicJob(const std::string& classicPath,
                                      ClassicPaths paths = ClassicPaths::fromCurrentDirectory);

// The path (relative to the current folder, or absolute) as a job file in `folder` (relative to
// the current folder, or absolute; empty: the current one) names it: relative to that folder, the
// folders that exist resolved to what they are (links included) and the rest kept as written; an
// absolute path when no relative one can reach it (another drive on Windows), and then, or with
// AbsolutePaths::kept, an absolute path as given. Relative paths are written with "/", which
// Windows takes too. A failure when the folder or the current folder cannot be found.
enum class AbsolutePaths { madeRelative, kept };
Result<std::string> pathFromFolder(const std::string& folder, const std::string& path, AbsolutePaths absolutes);
