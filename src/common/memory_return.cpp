#include "common/memory_return.h"

#include <malloc.h>

namespace {

constexpr int kLargeBlockBytes = 1 << 20;

} // namespace

void ConfigureMemoryReturn() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // A fixed mapping limit also fixes the room kept free at the heap's top at its smallest
    // (128 KiB), so a block of a few hundred kilobytes freed and taken again, as the PDF
    // writer's compressor does for every page, gave its pages back and faulted them in anew
    // each time. The allocator itself keeps twice the mapping limit when it sets both.
    mallopt(M_TRIM_THRESHOLD, 2 * kLargeBlockBytes);
    // Small blocks freed into the allocator's fast lists are not merged with their neighbours
    // until it is asked to give memory back, and the merged room of a reading thread's arena
    // then stays with the process: a list read on several threads kept some 240 MB of a
    // million records' texts resident after it was freed. Without those lists every freed
    // block merges at once and an arena's free top goes back to the system.
    mallopt(M_MXFAST, 0);
}

void ReturnFreedMemory() {
    malloc_trim(0);
}
