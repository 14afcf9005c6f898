#include "common/slice_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <pthread.h>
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

class SliceWorkers;
// The one set of workers, for the fork handlers.
SliceWorkers* gWorkers = nullptr;

class SliceWorkers {
public:
    SliceWorkers() {
        gWorkers = this;
        // A child forked while a thread held the lock would never get it; the fork waits for
        // it instead, and the child, which has none of the threads, shares nothing out.
        pthread_atfork([] { gWorkers->FSleep.lock(); }, [] { gWorkers->FSleep.unlock(); },
                       [] {
                           gWorkers->FForked = true;
                           gWorkers->FSleep.unlock();
                       });
        const std::size_t others = SliceThreadCount() - 1;
        FThreads.reserve(others);
        for (std::size_t thread = 0; thread < others; ++thread) {
            FThreads.emplace_back([this] { Work(); });
        }
    }

    // Made at the first work that wants the threads, so a program that never shares work out
    // starts none, and never destroyed: the threads end with the process, so no exit waits for
    // a thread to wake.
    static SliceWorkers& Instance() {
        static SliceWorkers& workers = *new SliceWorkers;
        return workers;
    }

    SliceWorkers(const SliceWorkers&) = delete;
    SliceWorkers& operator=(const SliceWorkers&) = delete;

    bool Run(std::size_t helpers, const std::function<void()>& share) {
        // Busy, also when the caller is one of the threads sharing out work of its own.
        if (FForked || FBusy.test_and_set(std::memory_order_acquire)) {
            return false;
        }
        const std::size_t wanted = std::min(helpers, FThreads.size());
        FShare = &share;
        FError = nullptr;
        FEnded.store(0, std::memory_order_relaxed);
        FWanted.store(wanted, std::memory_order_release);
        PostJob();
        std::exception_ptr error;
        try {
            share();
        } catch (...) {
            error = std::current_exception();
        }
        // The work is shared out by `share` itself, so once the caller's run has ended there
        // is nothing left for a thread that has not taken part yet: the places left are
        // withdrawn and only the threads that took one are waited for.
        const std::size_t joined = wanted - FWanted.exchange(0, std::memory_order_acq_rel);
        const auto allEnded = [&] { return FEnded.load(std::memory_order_acquire) == joined; };
        if (!LookFor(allEnded)) {
            std::unique_lock<std::mutex> lock(FSleep);
            FEndedChanged.wait(lock, allEnded);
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
            // Taken and left, so that a caller that found the count short and is about to
            // sleep is asleep before it is woken.
            { const std::lock_guard<std::mutex> guard(FSleep); }
            FEndedChanged.notify_one();
        }
    }

    // Counts a new job and wakes the threads that sleep.
    void PostJob() {
        {
            // Counted under the lock, so that a thread that found no new job and is about to
            // sleep is asleep before it is woken.
            const std::lock_guard<std::mutex> guard(FSleep);
            FJob.fetch_add(1, std::memory_order_release);
        }
        FNewJob.notify_all();
    }

    // Whether `found` comes true while the thread looks for a moment.
    template <typename Found> static bool LookFor(const Found& found) {
        for (int look = 0; look < kLooksBeforeSleeping; ++look) {
            if (found()) {
                return true;
            }
            PauseALittle();
        }
        return found();
    }

    // Waits until a job after `seen` is posted and returns its number. The sleep is a
    // condition variable's: the standard library's atomic wait here missed a wake-up now and
    // then, and a thread never woke for the end.
    std::uint64_t NextJob(std::uint64_t seen) {
        const auto posted = [&] { return FJob.load(std::memory_order_acquire) != seen; };
        if (!LookFor(posted)) {
            std::unique_lock<std::mutex> lock(FSleep);
            FNewJob.wait(lock, posted);
        }
        return FJob.load(std::memory_order_acquire);
    }

    std::atomic_flag FBusy = ATOMIC_FLAG_INIT;
    // Counts the jobs posted; the threads wait for it to change, sleeping on FNewJob after a
    // moment of looking, as the caller sleeps on FEndedChanged for the threads that took part.
    std::atomic<std::uint64_t> FJob{0};
    std::mutex FSleep;
    std::condition_variable FNewJob;
    std::condition_variable FEndedChanged;
    // The work of the job in force, how many more threads may take part in it, and how many
    // that took part have ended.
    const std::function<void()>* FShare = nullptr;
    std::atomic<std::size_t> FWanted{0};
    std::atomic<std::size_t> FEnded{0};
    std::mutex FErrorLock;
    std::exception_ptr FError;
    // Set in a forked child, which has none of the threads.
    bool FForked = false;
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
    return SliceWorkers::Instance().Run(helpers, share);
}
