#include "common/slice_workers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How many times a thread looks for new work before it sleeps: the passes of a sort follow one
// another within microseconds, and a sleeping thread takes far longer to wake.
constexpr int kLooksBeforeSleeping = 4000;

// Tells the processor that the thread is only waiting, so that it spends less on it.
void PauseALittle() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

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
        FStopping.store(true);
        FJob.fetch_add(1);
        FJob.notify_all();
        for (std::thread& thread : FThreads) {
            thread.join();
        }
    }

    SliceWorkers(const SliceWorkers&) = delete;
    SliceWorkers& operator=(const SliceWorkers&) = delete;

    bool Run(std::size_t helpers, const std::function<void()>& share) {
        // Busy, also when the caller is one of the threads sharing out work of its own.
        if (FBusy.test_and_set(std::memory_order_acquire)) {
            return false;
        }
        const std::size_t wanted = std::min(helpers, FThreads.size());
        FShare = &share;
        FError = nullptr;
        FEnded.store(0, std::memory_order_relaxed);
        FWanted.store(wanted, std::memory_order_release);
        FJob.fetch_add(1, std::memory_order_release);
        FJob.notify_all();
        std::exception_ptr error;
        try {
            share();
        } catch (...) {
            error = std::current_exception();
        }
        // The work is shared out by `share` itself, so once the caller's run has ended there
        // is nothing left for a thread that has not taken part yet, or that a forked child
        // lacks: the places left are withdrawn and only the threads that took one are waited
        // for.
        const std::size_t joined = wanted - FWanted.exchange(0, std::memory_order_acq_rel);
        for (std::size_t ended = FEnded.load(std::memory_order_acquire); ended != joined;
             ended = FEnded.load(std::memory_order_acquire)) {
            FEnded.wait(ended, std::memory_order_acquire);
        }
        if (error == nullptr) {
            error = FError;
        }
        FShare = nullptr;
        FBusy.clear(std::memory_order_release);
        if (error != nullptr) {
            std::rethrow_exception(error);
        }
        return true;
    }

private:
    void Work() {
        std::uint64_t seen = FJob.load(std::memory_order_acquire);
        for (;;) {
            seen = NextJob(seen);
            if (FStopping.load()) {
                return;
            }
            std::size_t wanted = FWanted.load(std::memory_order_acquire);
            while (wanted > 0 &&
                   !FWanted.compare_exchange_weak(wanted, wanted - 1, std::memory_order_acq_rel)) {
            }
            if (wanted == 0) {
                continue;
            }
            try {
                (*FShare)();
            } catch (...) {
                const std::lock_guard<std::mutex> guard(FErrorLock);
                if (FError == nullptr) {
                    FError = std::current_exception();
                }
            }
            FEnded.fetch_add(1, std::memory_order_acq_rel);
            FEnded.notify_one();
        }
    }

    // Waits until a job after `seen` is posted and returns its number.
    std::uint64_t NextJob(std::uint64_t seen) {
        for (int look = 0; look < kLooksBeforeSleeping; ++look) {
            const std::uint64_t job = FJob.load(std::memory_order_acquire);
            if (job != seen) {
                return job;
            }
            PauseALittle();
        }
        FJob.wait(seen, std::memory_order_acquire);
        return FJob.load(std::memory_order_acquire);
    }

    std::atomic_flag FBusy = ATOMIC_FLAG_INIT;
    // Counts the jobs posted; the threads wait for it to change.
    std::atomic<std::uint64_t> FJob{0};
    // The work of the job in force, how many more threads may take part in it, and how many
    // that took part have ended.
    const std::function<void()>* FShare = nullptr;
    std::atomic<std::size_t> FWanted{0};
    std::atomic<std::size_t> FEnded{0};
    std::mutex FErrorLock;
    std::exception_ptr FError;
    std::atomic<bool> FStopping{false};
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
