#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One thread per processor, started once, that a floor hands each of its parallel steps to:
// Run(job) calls job(0) … job(Count() - 1), one on each thread (the caller's own thread takes
// job(0)), and returns when all are done. Starting threads anew for every step would cost more
// than a small step itself.
class BenchWorkers {
public:
    BenchWorkers() : FCount(std::max(1u, std::thread::hardware_concurrency())) {
        for (std::size_t index = 1; index < FCount; ++index) {
            FThreads.emplace_back([this, index] { Serve(index); });
        }
    }
    ~BenchWorkers() {
        {
            const std::lock_guard lock(FMutex);
            FStopping = true;
        }
        FStart.notify_all();
        for (auto& thread : FThreads) {
            thread.join();
        }
    }
    BenchWorkers(const BenchWorkers&) = delete;
    BenchWorkers& operator=(const BenchWorkers&) = delete;

    std::size_t Count() const { return FCount; }

    void Run(const std::function<void(std::size_t)>& job) {
        {
            const std::lock_guard lock(FMutex);
            FJob = &job;
            FPending = FCount - 1;
            ++FGeneration;
        }
        FStart.notify_all();
        job(0);
        std::unique_lock lock(FMutex);
        FDone.wait(lock, [this] { return FPending == 0; });
        FJob = nullptr;
    }

private:
    void Serve(std::size_t index) {
        std::size_t seen = 0;
        while (true) {
            const std::function<void(std::size_t)>* job = nullptr;
            {
                std::unique_lock lock(FMutex);
                FStart.wait(lock, [&] { return FStopping || FGeneration != seen; });
                if (FStopping) {
                    return;
                }
                seen = FGeneration;
                job = FJob;
            }
            (*job)(index);
            const std::lock_guard lock(FMutex);
            if (--FPending == 0) {
                FDone.notify_one();
            }
        }
    }

    const std::size_t FCount;
    std::vector<std::thread> FThreads;
    std::mutex FMutex;
    std::condition_variable FStart;
    std::condition_variable FDone;
    const std::function<void(std::size_t)>* FJob = nullptr;
    std::size_t FPending = 0;
    std::size_t FGeneration = 0;
    bool FStopping = false;
};
