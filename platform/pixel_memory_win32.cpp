#include "platform/pixel_memory.h"

#include <windows.h>

#include <atomic>

// Windows gives large pages only to accounts holding a privilege that artists' accounts lack:
// big buffers are plain committed mappings of their own, small ones come from the heap.
void* allocatePixelMemory(std::size_t bytes)
{
    if (bytes < kFromHeapBelow) return ::operator new(bytes);
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void freePixelMemory(void* memory, std::size_t bytes)
{
    if (!memory) return;
    if (bytes < kFromHeapBelow)
        ::operator delete(memory);
    else
        VirtualFree(memory, 0, MEM_RELEASE);
}

// The system chooses the pages here: the number is only kept, for the caller to put back.
int setPixelMemoryThreads(int threads)
{
    static std::atomic<int> kept{1};
    return kept.exchange(threads, std::memory_order_relaxed);
}
