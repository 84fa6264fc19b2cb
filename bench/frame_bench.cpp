// The CPU cost of one frame's drawing (panel, sample map and the clear; no presentation) on the
// bundled isometric 64 x 32 job, beside copying the same number of bytes with memcpy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/job_file.h"
#include "bench/memcpy_reference.h"
#include "image/drawing_area.h"
#include "image/sprites.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/loaded_job.h"

namespace {

// What a frame is drawn from: the preview's drawing area and the job it shows.
struct Preview {
    DrawingArea area;
    LoadedJob loaded;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "frame_bench: %s\n", message.c_str());
    std::exit(1);
}

// The bundled isometric job, whose paths are relative to the examples folder.
Preview openBundledJob()
{
    if (chdir(QF_EXAMPLES_DIR) != 0) fail("can't enter " QF_EXAMPLES_DIR);
    const Result<JobSpec> job = readJobFile("isometric-grass-sand.txt");
    if (!job) fail(job.error);
    Result<DrawingArea> area = openPreview();
    if (!area) fail(area.error);
    Result<LoadedJob> loaded = loadJob(*job);
    if (!loaded) fail(loaded.error);
    return {std::move(*area), std::move(*loaded)};
}

// Bytes one frame writes: every panel item and map cell as a whole, plus the clear.
std::size_t frameBytes(const LoadedJob& loaded)
{
    const Sources& s = loaded.sources;
    std::size_t pixels = static_cast<std::size_t>(kPreviewWidth) * kPreviewHeight;
    for (const Sprite* sprite : {&s.tileA, &s.tileB, &s.maskSprite[0], &s.maskSprite[1], &s.maskSprite[2]})
        pixels += static_cast<std::size_t>(GetSpriteWidth(*sprite)) * GetSpriteHeight(*sprite);
    pixels += 12u * s.W * s.H + 256u * s.W * s.H;
    return pixels * 4;
}

void BM_FrameDrawing(benchmark::State& state)
{
    Preview p = openBundledJob();
    for (auto _ : state) {
        drawPanel(p.area, p.loaded);
        drawSampleMap(p.area, p.loaded);
        ClearDrawingArea(p.area, kClearColour);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frameBytes(p.loaded)));
}
BENCHMARK(BM_FrameDrawing);

// The three parts of a frame on their own, to see where its time goes.
void BM_PanelOnly(benchmark::State& state)
{
    Preview p = openBundledJob();
    for (auto _ : state) drawPanel(p.area, p.loaded);
}
BENCHMARK(BM_PanelOnly);

void BM_SampleMapOnly(benchmark::State& state)
{
    Preview p = openBundledJob();
    for (auto _ : state) drawSampleMap(p.area, p.loaded);
}
BENCHMARK(BM_SampleMapOnly);

void BM_ClearOnly(benchmark::State& state)
{
    Preview p = openBundledJob();
    for (auto _ : state) ClearDrawingArea(p.area, kClearColour);
}
BENCHMARK(BM_ClearOnly);

void BM_MemcpyFrameBytes(benchmark::State& state)
{
    const Preview p = openBundledJob();
    copyBytesEachIteration(state, frameBytes(p.loaded));
}
BENCHMARK(BM_MemcpyFrameBytes);

}  // namespace

BENCHMARK_MAIN();
