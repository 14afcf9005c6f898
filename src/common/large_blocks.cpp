/*
 * Pins malloc's mapping threshold, so large freed blocks go straight back.
 */
#include "common/large_blocks.h"

#include <malloc.h>

namespace {

constexpr int kLargeBlockBytes = 1 << 20;

} // namespace

void ReturnLargeBlocksWhenFreed() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}
