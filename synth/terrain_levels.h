#pragma once
// A set of N terrains made by layering: level k (1 to N - 1) is the two-terrain job of terrain
// k - 1 as tile A and terrain k as tile B with terrain k's masks, and a cell of the set takes
// each pixel from the highest level whose cell for its corners took it from tile B.
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/result.h"
#include "synth/job.h"
#include "synth/sources.h"
#include "synth/terrain_set.h"
#include "synth/transition_set.h"

// Level k of the job (1 to terrainCount - 1) as a two-terrain job: terrain k - 1's tile as tile
// A, terrain k's as tile B, and terrain k's masks (an upper terrain without masks takes those of
// the terrain below it), with the origins of their names.
JobSpec levelJob(const JobSpec& job, int level);
// The terrain whose masks level k uses: k, or the nearest below it that has masks of its own.
int maskTerrain(const JobSpec& job, int level);

// Every level's sixteen two-terrain cells made once, whole, level k's cell c at (k - 1) * 16 + c,
// W x H pixels each: a pixel as the cell took it from tile A or tile B, 0 where it took none.
// And for each row of each of them, (level, cell, row) in that order, the runs of pixels the
// level shows over the levels below it (those not taken from its tile A): a set's cell starts
// from its lowest level's row and copies each higher level's runs over it.
struct LevelCells {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> rowRuns;  // the first run of each row; one more at the end
    std::vector<std::uint16_t> runs;     // [begin, end) pairs of x
};

// The most memory the levels' cells may take; a larger set makes each cell's rows as it needs them.
inline constexpr std::size_t kMostLevelCellBytes = std::size_t{128} << 20;

// The levels' cells, made once, the first time a set's rows need them (levelCells): a set
// whose rows are never made, or are made with other levels, costs nothing for them.
struct LevelCellsOnce {
    std::once_flag once;
    std::unique_ptr<const LevelCells> cells;  // empty when memory ran out: rows made as needed
};

// The tile bands of every level of every variant and frame, in variantLevels' order,
// each pointing at its own sources; for a set of more than two terrains whose levels' cells fit
// kMostLevelCellBytes, where they will be; and the set they make (its variants and weights).
struct TerrainLevels {
    int terrains = 2;
    int W = 0, H = 0;
    std::vector<TileBands> bands;
    std::shared_ptr<LevelCellsOnce> cells{};
    TerrainSet set = cornerSet(terrains, W, H);
};

// Every level of every variant and frame of the job (synth/terrain_variants.h,
// synth/terrain_frames.h), frame f of variant v's level k at (v * F + f) * (N - 1) + k - 1: its
// two-terrain job, and the first entry whose level reads the same images, masks and frames (the
// entry itself when none before it does), which loaders load once.
struct VariantLevel {
    JobSpec job;
    std::size_t sameAs = 0;
};
std::vector<VariantLevel> variantLevels(const JobSpec& job);

// The levels' cells, made now on up to `threads` threads (the caller's and free helpers:
// runOnFreeThreads) when no call has made them yet; null when the levels have none to make or
// memory ran out. A thread that asks while another makes them waits for it.
const LevelCells* levelCells(const TerrainLevels& levels, int threads = 1);

// Every level's sources (variantLevels' order; one of a level that reads the same as an earlier
// variant's is that one), loaded with its own job, and their bands.
struct LoadedLevels {
    std::vector<std::unique_ptr<Sources>> sources;
    std::vector<const Sources*> levelSources;  // every level's, in variantLevels' order
    TerrainLevels levels;
};

// Why a level's tile A (a variant's file of a terrain's tile list) is not W x H, the size of the
// job's first tile: its own loader would blame the level's tile B for the difference. It is
// decoded into `decoded` to be looked at, where the loader then takes it; empty when it is
// W x H or cannot be read (the loader says why).
std::string tileASizeFault(const JobSpec& level, int W, int H, SharedImages& decoded, int threads = 1);

// The images that more than one level of the job reads, sorted: a terrain's tile is tile B of one
// level and tile A of the next, its masks may serve the levels above it. Loaders decode these
// once, ahead, and the others as their level loads.
std::vector<std::string> imagesOfSeveralLevels(const JobSpec& job);

// The warnings of every level's images (Sources::warnings), each once, level by level: an image
// that several levels read is warned of once.
std::vector<std::string> levelWarnings(const std::vector<const Sources*>& sources);

// Why the job's set (jobSet) is refused once level 1 is loaded, before the others are; empty
// when it is not.
using LevelRefusal = std::function<std::string(const TerrainSet& set)>;

// Loads every level of the job, each image file decoded once however many levels use it (ahead,
// for imagesOfSeveralLevels), and
// prepares their bands (with alpha for PNG). A level whose tiles are of another size than level
// 1's fails, naming the terrain; so does a size that `refuse` refuses, once level 1 is loaded.
Result<LoadedLevels> loadLevels(const JobSpec& job, bool withAlpha, int threads = 1,
                                SourceImages images = SourceImages::intoGrids, const LevelRefusal& refuse = {});

// How levelsOf prepares the levels: their bands with alpha (for PNG files), and whether a set of
// several levels makes each level's cells ahead when they fit (else its rows are made as asked).
struct LevelOptions {
    bool withAlpha = false;
    bool cellsAhead = true;
};

// The levels of sources already loaded (in variantLevels' order; variant 0's alone make a set of
// that one variant); they must outlive the result.
Result<TerrainLevels> levelsOf(const JobSpec& job, const std::vector<const Sources*>& sources, LevelOptions options = {});

// Rows [first, first + count) of two-terrain atlas cell `cell` (synth/corner_cells.h) of one
// level, W pixels a row (0x00RRGGBB, with alpha as the bands are prepared), into `to`; and when
// `origins` is given, where each pixel came from (kFromTileA, kFromTileB or black): the twelve
// tiles as transitionOrigins says, tile A and tile B from themselves, and each diagonal a pixel
// from tile B where either of its two single-corner tiles took it from tile B, from tile A
// where both took it from tile A, black elsewhere.
void twoTerrainCellRows(const TileBands& bands, int cell, int first, int count, std::uint32_t* to,
                        std::uint32_t* origins = nullptr);

// Rows [first, first + count) of cell `cell` (cellKey's numbering: atlasCellOfCorners' within
// a variant) of the set of the levels, W pixels each, into `to`, one row `stride` pixels after the one before (0: W). It
// reads the levels (the first call makes their cells: levelCells) and writes only those rows:
// safe to call from several threads at once.
void layeredCellRows(const TerrainLevels& levels, int cell, int first, int count, std::uint32_t* to, std::size_t stride = 0);
