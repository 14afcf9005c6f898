#include "common/slice_workers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class SliceWorkers {
public:
    SliceWorkers() {
        const std::size_t others = SliceThreadCount() - 1;
        FThreads.reserve(others);
        for (std::size_t thread = 0; thread < others; ++thread) {
            FThreads.emplace_back([this] { Work(); });
        }
    }

    ~SliceWorkers() {
        {
            const std::lock_guard<std::mutex> guard(FLock);
            FStopping = true;
        }
        FWake.notify_all();
        for (std::thread& thread : FThreads) {
            thread.join();
        }
    }

    SliceWorkers(const SliceWorkers&) = delete;
    SliceWorkers& operator=(const SliceWorkers&) = delete;

    bool Run(std::size_t helpers, const std::function<void()>& share) {
        {
            const std::lock_guard<std::mutex> guard(FLock);
            // Busy, also when the caller is one of the threads sharing out work of its own.
            if (FShare != nullptr) {
                return false;
            }
            FShare = &share;
            FWanted = std::min(helpers, FThreads.size());
            FError = nullptr;
        }
        FWake.notify_all();
        std::exception_ptr error;
        try {
            share();
        } catch (...) {
            error = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(FLock);
        // The work is shared out by `share` itself, so once the caller's run has ended there
        // is nothing left for a thread that has not woken yet, or that a forked child lacks.
        FWanted = 0;
        FDone.wait(lock, [this] { return FRunning == 0; });
        if (error == nullptr) {
            error = FError;
        }
        FShare = nullptr;
        lock.unlock();
        if (error != nullptr) {
            std::rethrow_exception(error);
        }
        return true;
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return FStopping || FWanted > 0; });
            if (FStopping) {
                return;
            }
            --FWanted;
            ++FRunning;
            const std::function<void()>& share = *FShare;
            lock.unlock();
            std::exception_ptr error;
            try {
                share();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error != nullptr && FError == nullptr) {
                FError = error;
            }
            if (--FRunning == 0) {
                FDone.notify_all();
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    // The work being shared out, null while there is none.
    const std::function<void()>* FShare = nullptr;
    // How many more threads may still take part in it, and how many are running it.
    std::size_t FWanted = 0;
    std::size_t FRunning = 0;
    std::exception_ptr FError;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace

std::size_t SliceThreadCount() {
    // Counted once, as counting the processors reads a system file.
    static const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return processors;
}

bool RunOnSliceWorkers(std::size_t helpers, const std::function<void()>& share) {
    if (helpers == 0) {
        return false;
    }
    // Started at the first work that wants them, so a program that never shares work out
    // starts no thread.
    static SliceWorkers workers;
    return workers.Run(helpers, share);
}
