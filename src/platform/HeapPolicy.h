#pragma once

namespace quorvane {

// How the process's allocator hands memory back to the system.
//
// glibc raises its threshold for serving a request from a fresh mapping to
// the size of the largest mapped block freed so far. After one decoded
// screenshot (tens of MiB) has come and gone, the next ones are carved out
// of the worker threads' own heaps instead, and their tops stay resident
// after the pictures are gone: malloc_trim() only shrinks the main heap.
// Keeping the threshold fixed makes every large buffer a mapping of its
// own, returned to the system the moment it is freed.
//
// Call once, first thing in main(), before any thread starts.
void keepLargeBuffersOutOfTheHeap();

// Lets the heap of a worker thread shrink as soon as its blocks are freed.
//
// glibc keeps freed small blocks (up to 128 bytes) apart, unmerged, and
// merges them into the free space around them only when asked for memory
// or a trim. A thread heap whose last blocks were small ones then merges
// into one free top at the trim, and the trim never shrinks the top of a
// thread's heap: only a free that merges into it does. The parse threads of
// a history load left some 3 MB each that way. Without that keeping apart
// (the per-thread cache in front of it stays), each free merges at once,
// and the free that empties the top shrinks the heap.
//
// A shrunk heap, the main one included, keeps a margin at its top for the
// next requests: 16 KB rather than glibc's 128 KB, which every thread heap
// a load had used kept in memory after it.
//
// Call once, first thing in main(), before any thread starts.
void letEmptiedThreadHeapsShrink();

// Hands the heap's free pages back to the system. A large load leaves many
// small freed blocks (parsed records, temporary copies) between the ones
// kept; glibc holds on to them for reuse unless asked. Costs a walk of the
// heap, so it belongs after a large load or release, not in a loop.
void returnFreedMemory();

} // namespace quorvane
