#pragma once

#include <cstddef>

// Makes every allocation of a megabyte or more take pages of its own that go back to the
// system when it is freed (otherwise the allocator raises that limit each time such a block
// is freed and keeps the next ones, so the memory a sort or reload of a long list needs for a
// moment would stay with the process), and lets the small blocks of a freed list go back too.
// Called once at the start of the program.
void ConfigureMemoryReturn();

// Gives the pages that freed small blocks leave behind back to the system. A list read on
// several threads lies in one allocator arena per thread, and a list read next on other
// threads would not reuse the freed room of the others' arenas but add to it.
void ReturnFreedMemory();

// Has the system hand over the pages of [data, data + bytes) now, a megabyte at a time on all
// processors, instead of one page at a time at each page's first write on the thread that
// writes it. Where the system cannot, the pages come at first write as before.
void PopulateForWriting(void* data, std::size_t bytes);

// While one lives, the allocator takes 2 MiB instead of 128 KiB beyond what it needs where it
// takes new room from the system: the main heap's growth and the first heap of a thread's new
// arena. A list read on many threads made each new arena ready a few pages at a time, and each
// step changes the process's mappings, which holds up every thread of the process that touches
// a new page meanwhile; an arena's later growth still goes a few pages at a time. The pages
// come only as they are written. The usual room is back when it ends, which must be before
// what was read is freed, so that freed memory still goes back.
class LargeArenaSteps {
public:
    LargeArenaSteps();
    ~LargeArenaSteps();
    LargeArenaSteps(const LargeArenaSteps&) = delete;
    LargeArenaSteps& operator=(const LargeArenaSteps&) = delete;
};
