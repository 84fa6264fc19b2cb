// The CPU cost of one frame's drawing (panel, sample map and the clear; no presentation) on the
// bundled isometric 64 x 32 job, beside copying the same number of bytes with memcpy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/job_file.h"
#include "bench/memcpy_reference.h"
#include "platform/drawing_area.h"
#include "platform/sprites.h"
#include "preview/frame_loop.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/sources.h"
#include "synth/transition_set.h"

namespace {

void loadJob(const char* job)
{
    static bool loaded = false;
    if (loaded) return;
    if (chdir(QF_EXAMPLES_DIR) != 0) std::abort();
    readJobFile(job);
    openPreview();
    loadSources();
    buildTransitionSet();
    loaded = true;
}

// Bytes one frame writes: every panel item and map cell as a whole, plus the clear.
std::size_t frameBytes()
{
    const Sources& s = sources();
    std::size_t pixels = 1000 * 700;
    for (const Sprite sprite : {s.tileA, s.tileB, s.maskSprite[0], s.maskSprite[1], s.maskSprite[2]})
        pixels += static_cast<std::size_t>(GetSpriteWidth(sprite)) * GetSpriteHeight(sprite);
    pixels += 12u * s.W * s.H + 256u * s.W * s.H;
    return pixels * 4;
}

void BM_FrameDrawing(benchmark::State& state)
{
    loadJob("isometric-grass-sand.txt");
    for (auto _ : state) {
        drawPanel();
        drawSampleMap();
        ClearDrawingArea(kClearColour);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frameBytes()));
}
BENCHMARK(BM_FrameDrawing);

// The three parts of a frame on their own, to see where its time goes.
void BM_PanelOnly(benchmark::State& state)
{
    loadJob("isometric-grass-sand.txt");
    for (auto _ : state) drawPanel();
}
BENCHMARK(BM_PanelOnly);

void BM_SampleMapOnly(benchmark::State& state)
{
    loadJob("isometric-grass-sand.txt");
    for (auto _ : state) drawSampleMap();
}
BENCHMARK(BM_SampleMapOnly);

void BM_ClearOnly(benchmark::State& state)
{
    loadJob("isometric-grass-sand.txt");
    for (auto _ : state) ClearDrawingArea(kClearColour);
}
BENCHMARK(BM_ClearOnly);

void BM_MemcpyFrameBytes(benchmark::State& state)
{
    loadJob("isometric-grass-sand.txt");
    copyBytesEachIteration(state, frameBytes());
}
BENCHMARK(BM_MemcpyFrameBytes);

}  // namespace

BENCHMARK_MAIN();
