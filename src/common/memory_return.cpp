#include "common/memory_return.h"

#include <malloc.h>

namespace {

constexpr int kLargeBlockBytes = 1 << 20;

} // namespace

void ReturnLargeBlocksWhenFreed() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // A fixed mapping limit also fixes the room kept free at the heap's top at its smallest
    // (128 KiB), so a block of a few hundred kilobytes freed and taken again, as the PDF
    // writer's compressor does for every page, gave its pages back and faulted them in anew
    // each time. The allocator itself keeps twice the mapping limit when it sets both.
    mallopt(M_TRIM_THRESHOLD, 2 * kLargeBlockBytes);
}

void ReturnFreedMemory() {
    malloc_trim(0);
}
