// The build of the twelve tiles for three job sizes, each beside a memcpy of the bytes the twelve
// tiles hold. The images are made in a temporary folder and loaded once per benchmark, as the
// program loads them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/memcpy_reference.h"
#include "export/atlas.h"
#include "platform/work_threads.h"
#include "image/sprites.h"
#include "synth/colour_keys.h"
#include "synth/generated_masks.h"
#include "synth/loaded_job.h"
#include "synth/seam_check.h"
#include "synth/shape_check.h"
#include "synth/terrain_levels.h"
#include "synth/transition_set.h"
#include "tests/support/fixtures.h"

namespace {

struct JobSize {
    int width, height, isometric, rowShift;
};
constexpr JobSize kJobs[] = {{64, 32, 1, 1}, {512, 512, 0, 0}, {1024, 1024, 0, 0}};

// Textured tiles and masks that split every tile along a diagonal, so both keys are met; with
// blend, a soft border 16 pixels wide along it, mixing colours of every share.
fixtures::TileJob tileJob(const JobSize& size, bool blend)
{
    const int w = size.width, h = size.height;
    fixtures::TileJob job;
    job.isometric = size.isometric;
    job.rowShift = size.rowShift;
    job.tileA = fixtures::makePicture(w, h, [](int x, int y) { return rgb(40, 120 + (x * 7 + y) % 60, 30); });
    job.tileB = fixtures::makePicture(w, h, [](int x, int y) { return rgb(200 + (x + y * 3) % 40, 180, 120); });
    for (int n = 0; n < (size.isometric ? 3 : 2); ++n)
        job.masks[n] = fixtures::makePicture(w + 1, h + 1, [w, n, blend](int x, int y) {
            const int across = x + y * (n + 1) - w;  // < 0: tile A's side of the border
            if (blend && across >= -8 && across < 8) return rgb(127 - across * 16, 128 + across * 16, 0);
            return across < 0 ? redKey : greenKey;
        });
    job.blend = blend;
    return job;
}

std::size_t setBytes(const JobSize& size)
{
    return 12u * size.width * size.height * sizeof(Colour);
}

// The job of size range(0), with blend when range(1) is 1.
void BM_BuildTransitionSet(benchmark::State& state)
{
    const JobSize size = kJobs[state.range(0)];
    const bool blend = state.range(1) != 0;
    const LoadedJob loaded = [&] {
        const fixtures::TempDir folder;  // the images are read while it lives
        return fixtures::loadTileJob(tileJob(size, blend));
    }();
    for (auto _ : state) {
        Result<TransitionSet> tiles = buildTransitionSet(loaded.job, loaded.sources);
        if (!tiles) {
            state.SkipWithError(tiles.error.c_str());
            break;
        }
        state.PauseTiming();
        tiles.value.reset();  // the build is timed, not the freeing
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(size.width) + " x " + std::to_string(size.height) +
                   (size.isometric ? " isometric" : " square") + (blend ? ", blend" : ""));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setBytes(size)));
}
BENCHMARK(BM_BuildTransitionSet)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MemcpySetBytes(benchmark::State& state)
{
    copyBytesEachIteration(state, setBytes(kJobs[state.range(0)]));
}
BENCHMARK(BM_MemcpySetBytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The seam check each batch run and each preview load makes: it reads only the pixels along the
// edges of the sixteen cells, beside the build of the set it checks.
void BM_CheckSeams(benchmark::State& state)
{
    const JobSize size = kJobs[state.range(0)];
    const LoadedJob loaded = [&] {
        const fixtures::TempDir folder;
        return fixtures::loadTileJob(tileJob(size, false));
    }();
    for (auto _ : state) benchmark::DoNotOptimize(checkSeams(loaded.job, loaded.sources));
    state.SetLabel(std::to_string(size.width) + " x " + std::to_string(size.height));
}
BENCHMARK(BM_CheckSeams)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The shape check beside it: every cell made with its coverage and read against tile A's shape,
// on one thread; its diagonals are made only when one of their tiles misses, as none does here.
void BM_CheckShape(benchmark::State& state)
{
    const JobSize size = kJobs[state.range(0)];
    const LoadedJob loaded = [&] {
        const fixtures::TempDir folder;
        return fixtures::loadTileJob(tileJob(size, false));
    }();
    for (auto _ : state) benchmark::DoNotOptimize(shapeWarning(loaded.job, {&loaded.sources}));
    state.SetLabel(std::to_string(size.width) + " x " + std::to_string(size.height));
}
BENCHMARK(BM_CheckShape)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Generated masks of style range(0) for the job of size range(1), every layer the job has (two
// square, three isometric), as the sources make them; with a soft border 8 pixels wide when
// range(2) is 1. Beside the build of the same job's tiles.
void BM_GenerateMask(benchmark::State& state)
{
    const JobSize size = kJobs[state.range(1)];
    const GeneratedMasks style{.style = static_cast<MaskStyle>(state.range(0)), .seed = 7, .roughness = 1000,
                               .soft = state.range(2) != 0 ? 8 : 0};
    const int layers = size.isometric != 0 ? 3 : 2;
    const DiamondRows rows = size.rowShift != 0 ? DiamondRows::lastEmpty : DiamondRows::whole;
    const bool isometric = size.isometric != 0;
    for (auto _ : state)
        for (int layer = 0; layer < layers; ++layer)
            benchmark::DoNotOptimize(
                generatedMaskColours(style, layer, ownFootprint(size.width, size.height, isometric, rows), isometric));
    state.SetLabel(std::string(state.range(0) == 0 ? "straight" : state.range(0) == 1 ? "wavy" : "ragged") + ", " +
                   std::to_string(size.width) + " x " + std::to_string(size.height) + ", " + std::to_string(layers) +
                   " layers" + (style.soft > 0 ? ", soft 8" : ""));
}
BENCHMARK(BM_GenerateMask)->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// A set of `terrains` terrains of W x W square tiles, each terrain above the second with its own
// wavy generated masks, loaded with alpha (as for PNG) in `folder`.
Result<LoadedLevels> terrainSet(int terrains, int W)
{
    JobSpec job = fixtures::writeTileJob(tileJob({W, W, 0, 0}, false));
    for (int t = 2; t < terrains; ++t)
        job.upperTerrains.push_back({.tilePath = t % 2 ? job.tileBPath : job.tileAPath,
                                     .generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .seed = t},
                                     .ownMasks = true});
    return loadLevels(job, true);
}

// Every cell of a set of range(0) terrains of 64 x 64 square tiles, made by layering the levels
// (wavy generated masks for each terrain above the second), beside the build of one level's
// twelve tiles above; the loads are not timed.
void BM_LayeredCells(benchmark::State& state)
{
    const int terrains = static_cast<int>(state.range(0)), W = 64;
    const fixtures::TempDir folder;
    const Result<LoadedLevels> loaded = terrainSet(terrains, W);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const int cells = terrains * terrains * terrains * terrains;
    std::vector<std::uint32_t> cell(static_cast<std::size_t>(W) * W);
    for (auto _ : state)
        for (int n = 0; n < cells; ++n) {
            layeredCellRows(loaded->levels, n, 0, W, cell.data());
            benchmark::DoNotOptimize(cell.data());
        }
    state.SetLabel(std::to_string(terrains) + " terrains, " + std::to_string(cells) + " cells of 64 x 64");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * cells * W * W * 4);
}
BENCHMARK(BM_LayeredCells)->Arg(2)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

// The 4096 x 4096 atlas of eight terrains of 64 x 64 tiles, as the PNG writer asks for it: in
// bands of range(0) rows, one after the other, on up to range(1) threads. Beside it the whole
// atlas file written to memory on range(1) threads, rows, palette, filter and deflate. Both
// take only helpers that are free, as in an export: the helpers are started, parked, first.
void startHelpers(int threads)
{
    runInParallel(static_cast<std::size_t>(threads), threads, [](std::size_t) {});
}

void BM_TerrainAtlasRows(benchmark::State& state)
{
    const int W = 64, side = 64 * W, bandRows = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    const fixtures::TempDir folder;
    const Result<LoadedLevels> loaded = terrainSet(8, W);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    std::vector<std::uint32_t> band(static_cast<std::size_t>(bandRows) * side);
    startHelpers(threads);
    for (auto _ : state)
        for (int first = 0; first < side; first += bandRows) {
            terrainAtlasRows(loaded->levels, first, bandRows, band.data(), threads);
            benchmark::DoNotOptimize(band.data());
        }
    state.SetLabel(std::to_string(bandRows) + " rows a band, " + std::to_string(threads) + " threads");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_TerrainAtlasRows)->ArgsProduct({{4, 64, 256}, {1, 15}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same atlas in bands of 64 rows asked for from range(0) threads at once, each into a band
// of its own thread, as a writer that asks for bands side by side would.
void BM_TerrainAtlasRowsSideBySide(benchmark::State& state)
{
    const int W = 64, side = 64 * W, bandRows = 64, threads = static_cast<int>(state.range(0));
    const fixtures::TempDir folder;
    const Result<LoadedLevels> loaded = terrainSet(8, W);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    startHelpers(threads);
    for (auto _ : state)
        runInParallel(static_cast<std::size_t>(side / bandRows), threads, [&](std::size_t band) {
            thread_local std::vector<std::uint32_t> rows;
            rows.resize(static_cast<std::size_t>(bandRows) * side);
            terrainAtlasRows(loaded->levels, static_cast<int>(band) * bandRows, bandRows, rows.data(), 1);
            benchmark::DoNotOptimize(rows.data());
        });
    state.SetLabel(std::to_string(threads) + " threads");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_TerrainAtlasRowsSideBySide)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TerrainAtlasFile(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const fixtures::TempDir folder;
    Result<LoadedLevels> loaded = terrainSet(8, 64);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const auto owner = std::make_shared<const LoadedLevels>(std::move(*loaded));
    const ExportFile atlas = terrainAtlasFile(std::shared_ptr<const TerrainLevels>(owner, &owner->levels), ImageFormat::png, threads, "");
    std::size_t bytes = 0;
    startHelpers(threads);
    for (auto _ : state) {
        bytes = 0;
        atlas.pieces([&bytes](const std::uint8_t*, std::size_t count) {
            bytes += count;
            return true;
        });
    }
    state.SetLabel(std::to_string(threads) + " threads, " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_TerrainAtlasFile)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
