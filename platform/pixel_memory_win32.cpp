#include "platform/pixel_memory.h"

#include <windows.h>

// Windows gives large pages only to accounts holding a privilege that artists' accounts lack:
// big buffers are plain committed mappings of their own, small ones come from the heap, whatever
// the pages of the work; so the size alone says how a buffer was made.
void* allocatePixelMemory(std::size_t bytes, PixelPages)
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
