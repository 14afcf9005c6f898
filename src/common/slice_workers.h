#pragma once

#include <cstddef>
#include <functional>

// Threads that wait for work for the life of the process, one per processor besides the
// caller's. A sort passes over its rows a dozen times and a keystroke filters a million
// records; starting and ending a thread for each processor every time cost more than some of
// those passes take.
//
// Runs `share` on the calling thread and on up to `helpers` of the waiting threads at once,
// and returns when every run of it has ended; a thread that wakes after the caller's own run
// has ended takes no part, so `share` must leave nothing undone when run once. An exception
// from any run is passed on once all have ended. Returns false, having run nothing, when the
// threads are working for another caller (or the caller is one of them), and in a child
// process forked from one that started them.
bool RunOnSliceWorkers(std::size_t helpers, const std::function<void()>& share);

// How many threads work takes at most: the caller's and the waiting ones.
std::size_t SliceThreadCount();
