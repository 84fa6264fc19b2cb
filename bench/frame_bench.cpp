// The CPU cost of one frame's drawing (panel, sample map and the clear; no presentation) on the
// bundled isometric 64 x 32 job, beside copying the same number of bytes with memcpy; and the
// view of the canvas of a square 64 x 64 job (a 16 x 16 map of 1029 x 1286 pixels) at 8x and
// at 1/4 in a 1000 x 700 window, and that canvas's drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/job_file.h"
#include "bench/memcpy_reference.h"
#include "image/drawing_area.h"
#include "image/sprites.h"
#include "preview/canvas.h"
#include "preview/frame_loop.h"
#include "preview/map_overlays.h"
#include "preview/view.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/corner_cells.h"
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
        pixels += static_cast<std::size_t>(sprite->width) * sprite->height;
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

// A square job of 64 x 64 tiles made in memory: every sprite a pattern with some black.
LoadedJob squareJob64()
{
    const auto patterned = [](unsigned seed) {
        Sprite sprite = *CreateSprite(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                WritePixel(sprite, x, y, (x * 7 + y * 3 + seed) % 11 == 0 ? 0 : rgb(x * 4, y * 4, int(seed * 20)));
        return sprite;
    };
    LoadedJob loaded;
    loaded.sources.W = loaded.sources.H = 64;
    loaded.sources.tileA = patterned(1);
    loaded.sources.tileB = patterned(2);
    loaded.sources.maskSprite = {patterned(3), patterned(4), Sprite{}};
    // The twelve tiles and tiles A and B; the diagonals left empty.
    loaded.set = cornerSet(2, 64, 64);
    loaded.cells.resize(static_cast<std::size_t>(cellCount(loaded.set)));
    for (std::size_t n = 0; n < 12; ++n) loaded.cells[n] = patterned(static_cast<unsigned>(n + 5));
    loaded.cells[kTileACell] = loaded.sources.tileA;
    loaded.cells[kTileBCell] = loaded.sources.tileB;
    return loaded;
}

// One zoomed frame: the canvas, already drawn, shown at a step about the window's centre, with
// the grid over it when the argument says so.
void zoomedFrame(benchmark::State& state, int step)
{
    const LoadedJob loaded = squareJob64();
    DrawingArea canvas;
    if (!drawCanvas(canvas, loaded, kClearColour)) fail("no canvas");
    Sprite window = *CreateSprite(kPreviewWidth, kPreviewHeight);
    const CanvasExtent extent = canvasExtent(loaded);
    View view{kOneToOneStep, extent.left, extent.top};
    view = zoomedAbout(view, step - kOneToOneStep, kPreviewWidth / 2, kPreviewHeight / 2);
    const bool grid = state.range(0) != 0;
    for (auto _ : state) {
        renderView(canvas.backBuffer, view, window, kClearColour);
        if (grid) drawMapGrid(window, view, extent, loaded);
        benchmark::DoNotOptimize(window.pixels.data());
    }
}

void BM_ViewAt8x(benchmark::State& state)
{
    zoomedFrame(state, static_cast<int>(kZoomSteps.size()) - 1);
}
BENCHMARK(BM_ViewAt8x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ViewAtAQuarter(benchmark::State& state)
{
    zoomedFrame(state, 0);
}
BENCHMARK(BM_ViewAtAQuarter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The canvas drawn again, as after a reload.
void BM_Canvas64(benchmark::State& state)
{
    const LoadedJob loaded = squareJob64();
    DrawingArea canvas;
    for (auto _ : state) {
        if (!drawCanvas(canvas, loaded, kClearColour)) fail("no canvas");
        benchmark::DoNotOptimize(canvas.backBuffer.pixels.data());
    }
}
BENCHMARK(BM_Canvas64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
