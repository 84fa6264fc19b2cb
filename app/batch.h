/*
 * Turns a parsed BatchRequest into files on disk and an exit status of 0 or 1, with paths and
 * messages going out through the BatchReporter. The caller picks the entry point by the request's
 * kind: runBatch never looks at it, and runJobWriter treats whatever is not newJob or writeMasks
 * as a conversion, reading jobPaths.front(), so that list must not be empty there. runBatch splits
 * batchThreads() among the jobs running side by side: 8 threads and 3 jobs give each job 2, while
 * 10 jobs run 8 at a time on 1 each. Both return 1 as well when the reporter could not keep its
 * results.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/batch_arguments.h"
#include "app/batch_report.h"

// One string joined from adjacent literals, so each line carries its own newline. The option names
// and the combinations described here are matched by hand to kBatchOptions and combine() in the
// argument parser; an option changed there needs its text changed here, as nothing ties the two
// together. The cell formula reads the corners as digits in base N, though the file names list
// them in the same order: with N = 3, cell-0121 has tl 0, tr 1, br 2, bl 1, giving 0*27 + 1*9 +
// 2*3 + 1 = 16, which in an atlas 9 cells wide is row 1, column 7, both counted from 0.
inline constexpr const char* kBatchUsage =
    "usage: quiltforge-batch [--relative-to-job] [--preview FILE] [--tiled] [--godot] [--cells]\n"
    "                        [--format png|bmp] JOB...\n"
    "       quiltforge-batch [--relative-to-job] --check JOB...\n"
    "       quiltforge-batch --new NAME.quilt.toml --shape square|isometric TILE_A TILE_B\n"
    "       quiltforge-batch [--relative-to-job] --to-toml JOB\n"
    "       quiltforge-batch [--relative-to-job] --write-masks DIR JOB\n"
    "       quiltforge-batch --help | --version\n"
    "\n"
    "Reads the job file JOB, builds its twelve transition tiles and writes them as 00.bmp to 11.bmp\n"
    "(or 00.png to 11.png) into the first free output folder, whose path it prints. The tiles are\n"
    "written in the format of tile A's file unless --format says png or bmp. --preview FILE also\n"
    "writes the picture of the preview window (1000 x 700; more than two terrains: the whole picture,\n"
    "uncut), as a PNG or a BMP file as FILE ends (.png or .bmp). --tiled also writes the atlas\n"
    "(atlas.bmp or atlas.png), tileset.tsx (a corner terrain set) and sample.tmx (the sample map) for\n"
    "the Tiled map editor into the same folder. --godot also writes atlas.png, tileset.tres (a Match\n"
    "Corners terrain set) and sample.tscn (the sample map) for Godot 4; the atlas is then PNG, also\n"
    "for --tiled. Paths in a TOML job are taken relative to the job file's folder. Paths in a classic\n"
    "job are taken relative to the current directory; with --relative-to-job, relative to the folder\n"
    "of the job file, as quiltforge --relative-to-job takes them.\n"
    "\n"
    "--cells also writes every cell of the atlas as its own file, in the tiles' format, named by the\n"
    "terrains on its four corners from 0 (the bottom terrain) in the order top-left, top-right,\n"
    "bottom-right, bottom-left (a diamond's top, right, bottom and left points): cell-0121.png has\n"
    "terrain 0 at the top-left corner, 1 at the top-right and bottom-left ones, 2 at the bottom-right\n"
    "one. A two-terrain job writes its sixteen cells, cell-0000 to cell-1111, besides the twelve tiles.\n"
    "A job of variants or of frames adds the variant and the frame: cell-0121-2.png, cell-0121-2-3.png.\n"
    "\n"
    "A TOML job of 3 to 8 terrains (N) makes every corner combination of them by laying each terrain\n"
    "over the ones below it through its masks (a terrain after the second that names none takes the\n"
    "masks of the one below it), and writes the atlas (atlas.png or atlas.bmp, the tiles' format;\n"
    "PNG with --godot) of N^2 x N^2 cells instead of the twelve tiles: cell tl*N^3 + tr*N^2 + br*N + bl,\n"
    "row by row, at most 16384 x 16384 pixels. --tiled, --godot and --cells work for it as above.\n"
    "\n"
    "With several JOB files it runs them all, several at a time, and prints one folder per job in the\n"
    "order given; a job that fails prints its message after the job file's name and the others go on.\n"
    "The jobs claim their folders in that order as they start: the same output name gives NAME,\n"
    "NAME-02, NAME-03 and so on in the order of the jobs, and a job that fails leaves nothing behind\n"
    "and its name unused. The exit status is 1 if any job failed. --preview takes one job only. Where\n"
    "the message alone does not say why (an image of a classic job that cannot be loaded, tiles that\n"
    "cannot be saved), an indented line under it does. Tile B or a mask smaller than tile A is taken as\n"
    "it is, with a warning on standard error that leaves the exit status as it is; so are tiles that do\n"
    "not join (where two of them meet on a map, one shows tile A and the other tile B at the same place\n"
    "of their edge). --check builds each job, writes nothing and prints \"joins\" or why its tiles do\n"
    "not; the exit status is then 1 if any job failed or does not join.\n"
    "\n"
    "The work runs on as many threads as the machine has cores; the environment variable\n"
    "QUILTFORGE_THREADS=N sets another number (1 for one thread). The files are the same.\n"
    "\n"
    "--new NAME.quilt.toml --shape square|isometric TILE_A TILE_B writes a new TOML job for the two\n"
    "tiles and starter masks beside it, PNG files of tile A's size with straight borders along which\n"
    "the tiles join: NAME-mask-west.png, NAME-mask-southwest.png and, isometric only,\n"
    "NAME-mask-northwest.png. The job names the tiles relative to its own folder. --to-toml JOB\n"
    "writes the classic job JOB as a TOML job beside it (JOB with .txt replaced by .quilt.toml), its\n"
    "paths made relative to that folder (with --relative-to-job, read as relative to JOB's folder).\n"
    "--write-masks DIR JOB makes the new folder DIR and writes into it the masks JOB uses, drawn or\n"
    "generated, as PNG files (mask-west.png, mask-southwest.png and, isometric only,\n"
    "mask-northwest.png; each later terrain's own as terrain-3-mask-west.png and so on) and a TOML\n"
    "job of JOB's name that names them and JOB's tiles and makes the same tiles: a start for\n"
    "painting masks of one's own.\n"
    "All three print the path of each file they wrote and never replace a file: when a name is taken\n"
    "they write nothing.\n";

// Added to the cause when a classic job's tile A is not found from the current folder but is from
// the job file's.
inline constexpr const char* kBesideTheJobHint =
    "\r\n  the job file's folder has it: add --relative-to-job to take the job's paths from there";

// The threads a batch run uses: QUILTFORGE_THREADS when it is a number from 1 to 1024, else the
// machine's.
int batchThreads();

// --new, --to-toml and --write-masks: writes the files and tells their paths as results; an
// error is a message. The status for the process to end with, 1 after an error.
int runJobWriter(const BatchRequest& request, const BatchReporter& reporter);

// Loads, builds and exports each job; tells each new folder's path as a result, in the order of
// the jobs. Errors and warnings are messages; the status for the process to end with, 1 after
// any error.
int runBatch(const BatchRequest& request, const BatchReporter& reporter);
