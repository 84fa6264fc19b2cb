#include "platform/pixel_pages.h"

namespace {

// Buffers of a few hundred KiB to a few MiB faulted in on many threads side by side cost less
// on 4 KiB pages; on one or two, where one core takes every fault, 2 MiB pages win.
constexpr int kManyThreadsFrom = 3;

thread_local PixelPages pagesOfWork = PixelPages::fewThreads;

}  // namespace

PixelPages pixelPagesFor(int threads)
{
    return threads >= kManyThreadsFrom ? PixelPages::manyThreads : PixelPages::fewThreads;
}

PixelPages pixelPagesOfWork()
{
    return pagesOfWork;
}

PixelPagesForWork::PixelPagesForWork(PixelPages pages) : before(pagesOfWork)
{
    pagesOfWork = pages;
}

PixelPagesForWork::~PixelPagesForWork()
{
    pagesOfWork = before;
}
