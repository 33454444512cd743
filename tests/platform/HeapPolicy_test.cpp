// Large buffers freed on a worker thread go back to the system, whatever
// size of buffer was freed before them; so does a worker's heap emptied of
// many blocks, whatever size of block was freed last.
#include "platform/HeapPolicy.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The address sanitizer brings an allocator of its own in place of glibc's,
// and its mallinfo2() reports nothing: there is no glibc heap to look at.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_OWN_ALLOCATOR 1
#endif
#endif

using namespace quorvane;

namespace {

// About one decoded 4K picture: below glibc's ceiling for the threshold it
// raises on its own.
constexpr std::size_t pictureBytes = 3840 * 2160 * 4;

// Through a pointer the optimiser cannot see through, so that the pairs
// of allocation and release below are really made.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

// Bytes of memory held in mappings of their own while a picture-sized
// buffer is alive, after one such buffer has been freed before it.
std::size_t mappedWhileHoldingSecondPicture()
{
    std::size_t mapped = 0;
    std::thread worker([&mapped] {
        void* first = allocate(pictureBytes);
        std::memset(first, 1, pictureBytes);
        release(first);
        void* second = allocate(pictureBytes);
        std::memset(second, 2, pictureBytes);
        mapped = mallinfo2().hblkhd;
        release(second);
    });
    worker.join();
    return mapped;
}

// Bytes the threads' heaps hold from the system (in use or not) after a
// worker filled its heap with a few MB of records, each a larger block and
// a small one, freed them all, larger blocks first, and ended; the freed
// pages then handed back.
std::size_t heapAfterEmptiedWorker()
{
    constexpr int records = 1000;
    std::thread worker([] {
        std::vector<void*> large;
        std::vector<void*> small;
        for (int i = 0; i < records; ++i) {
            large.push_back(allocate(4000));
            small.push_back(allocate(24));
            std::memset(large.back(), 1, 4000);
        }
        for (void* block : large)
            release(block);
        for (void* block : small)
            release(block);
    });
    worker.join();
    returnFreedMemory();
    return mallinfo2().arena;
}

} // namespace

#if defined(__GLIBC__)
TEST(HeapPolicyTest, aPictureFreedBeforeDoesNotPullTheNextIntoTheThreadHeap)
{
#if defined(QUORVANE_OWN_ALLOCATOR)
    GTEST_SKIP() << "the address sanitizer replaces glibc's allocator";
#endif
    keepLargeBuffersOutOfTheHeap();
    EXPECT_GE(mappedWhileHoldingSecondPicture(), pictureBytes);
}
#endif

#if defined(__GLIBC__)
TEST(HeapPolicyTest, aWorkerHeapEmptiedOfSmallBlocksLastShrinksBack)
{
#if defined(QUORVANE_OWN_ALLOCATOR)
    GTEST_SKIP() << "the address sanitizer replaces glibc's allocator";
#endif
    letEmptiedThreadHeapsShrink();
    const std::size_t before = mallinfo2().arena;
    const std::size_t after = heapAfterEmptiedWorker();
    // The records took 4 MB; the emptied heap keeps its top margin.
    EXPECT_LT(after, before + 48 * 1024) << "before: " << before << ", after: " << after;
}
#endif
