#include "common/memory_return.h"

#include "common/parallel_slices.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kLargeBlockBytes = 1 << 20;
// What an arena keeps free at its top before it gives memory back.
constexpr int kTrimBytes = 2 * kLargeBlockBytes;
// The room the allocator takes beyond what it needs, its own and the one a list read on many
// threads takes: no more than what an arena keeps free, or the room left over from a read
// stayed resident in every arena (some 50 MB at a million records with 4 MiB).
constexpr int kUsualRoomBytes = 128 << 10;
constexpr int kLargeRoomBytes = kTrimBytes;

} // namespace

void ConfigureMemoryReturn() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // A fixed mapping limit also fixes the room kept free at the heap's top at its smallest
    // (128 KiB), so a block of a few hundred kilobytes freed and taken again, as the PDF
    // writer's compressor does for every page, gave its pages back and faulted them in anew
    // each time. The allocator itself keeps twice the mapping limit when it sets both.
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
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

LargeArenaSteps::LargeArenaSteps() {
    mallopt(M_TOP_PAD, kLargeRoomBytes);
}

LargeArenaSteps::~LargeArenaSteps() {
    mallopt(M_TOP_PAD, kUsualRoomBytes);
}

void PopulateForWriting(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static const auto pageBytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(pageBytes - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    if (bytes == 0) {
        return;
    }
    const std::size_t chunks = (end - first + kChunkBytes - 1) / kChunkBytes;
    ForEachSliceInParallel(chunks, 1, [&](std::size_t firstChunk, std::size_t endChunk) {
        for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
            const std::uintptr_t from = first + chunk * kChunkBytes;
            // A failure only leaves the pages to come at first write.
            madvise(reinterpret_cast<void*>(from), std::min(kChunkBytes, end - from),
                    MADV_POPULATE_WRITE);
        }
    });
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}
