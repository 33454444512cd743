#include "platform/HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvane {

void keepLargeBuffersOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Setting it at all turns off the dynamic raise (and the trim threshold
    // that follows it). Encoded and decoded pictures are well above it; the
    // many smaller buffers stay in the heap, without a system call each.
    constexpr int mapAtOrAbove = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mapAtOrAbove);
#endif
}

void letEmptiedThreadHeapsShrink()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
    // Still a few pages, so that a run of small requests does not grow the
    // heap by a system call each.
    constexpr int topMargin = 16 * 1024;
    mallopt(M_TOP_PAD, topMargin);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace quorvane
