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

// Hands the heap's free pages back to the system. A large load leaves many
// small freed blocks (parsed records, temporary copies) between the ones
// kept; glibc holds on to them for reuse unless asked. Costs a walk of the
// heap, so it belongs after a large load or release, not in a loop.
void returnFreedMemory();

} // namespace quorvane
