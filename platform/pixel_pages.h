#pragma once

// The page policy of a piece of work's pixel buffers (platform/pixel_memory.h): which pages they
// take depends on the threads that make and fill them. A value, handed down with the work: a
// step that knows its threads sets it for what it runs (PixelPagesForWork), and runInParallel
// and runOnFreeThreads hand the caller's on to each task, whichever thread runs it. Jobs run side
// by side, and helpers that run tasks of several of them in turn, each keep their own.
enum class PixelPages {
    fewThreads,   // one or two threads: buffers from 256 KiB on are offered 2 MiB pages
    manyThreads,  // three or more: buffers from 128 KiB to 4 MiB come from 4 KiB pages
};

PixelPages pixelPagesFor(int threads);

// The pages of the work this thread runs now: fewThreads where no step said otherwise.
PixelPages pixelPagesOfWork();

// Sets the pages of the work this thread runs while it lives, then puts back the ones before.
// Made and ended on one thread, so nested ones end in the order they began.
struct PixelPagesForWork {
    explicit PixelPagesForWork(PixelPages pages);
    ~PixelPagesForWork();
    PixelPagesForWork(const PixelPagesForWork&) = delete;
    PixelPagesForWork& operator=(const PixelPagesForWork&) = delete;
    PixelPages before;
};
