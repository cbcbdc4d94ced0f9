/*
 * Hands one job at a time to worker threads through job_, jobLanes_ and the generation_ counter,
 * then waits for running_ to reach zero. run() publishes these under mutex_ and takes lane 0
 * itself; a worker loops in work(), compares generation_ with the last run it saw, and counts
 * itself out of running_ after its lane. Both sides spin briefly before sleeping on a condition
 * variable. When the workers cannot be used, the caller runs the lanes in order.
 */
#include "engine/base/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace eng {

namespace {

// Whether this thread is running a lane: a run from inside one does its lanes in turn.
thread_local bool inLane = false;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until `ready` or some microseconds pass: a wait that ends at once is not paid for with a
// sleep and a wake-up, a longer one leaves the core.
template <typename Ready>
bool spinFor(std::chrono::microseconds most, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + most;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready())
                return true;
            pause();
        }
        // The clock is read once per 64 tries, so a wait can overrun `most` slightly.
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

constexpr std::chrono::microseconds kSpin{50};

void runInTurn(int lanes, const std::function<void(int)>& fn) {
    for (int lane = 0; lane < lanes; ++lane)
        fn(lane);
}

}  // namespace

WorkerPool::WorkerPool(int lanes) : lanes_(std::clamp(lanes, 1, kMostLanes)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool;
    return pool;
}

int WorkerPool::defaultLanes() {
    if (const char* forced = std::getenv("VELMORA_LANES")) {
        const int lanes = std::atoi(forced);
        if (lanes >= 1 && lanes <= kMostLanes)
            return lanes;
    }
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into one
    // lane.
    const int threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, kMostLanes);
}

bool WorkerPool::start(int lanes) {
    try {
        // Workers stay between runs, so only the shortfall is started: four lanes after a run of
        // two adds lanes 2 and 3.
        while (static_cast<int>(workers_.size()) < lanes - 1) {
            // A worker waits for the runs after the one starting it, which it is given.
            const int lane = static_cast<int>(workers_.size()) + 1;
            const uint64_t seen = generation_.load(std::memory_order_relaxed);
            workers_.emplace_back([this, lane, seen] { work(lane, seen); });
        }
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerPool::run(int lanes, const std::function<void(int)>& fn) {
    lanes = std::clamp(lanes, 1, lanes_);
    // inLane is tested before try_lock: lane 0 runs on the thread that holds runMutex_, and trying
    // a std::mutex its own thread holds is undefined.
    if (lanes == 1 || inLane || !runMutex_.try_lock()) {
        runInTurn(lanes, fn);
        return;
    }
    std::unique_lock<std::mutex> runLock(runMutex_, std::adopt_lock);
    if (!start(lanes)) {
        runInTurn(lanes, fn);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &fn;
        jobLanes_ = lanes;
        running_.store(lanes - 1, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    inLane = true;
    fn(0);
    inLane = false;
    auto finished = [this] { return running_.load(std::memory_order_acquire) == 0; };
    if (!spinFor(kSpin, finished)) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, finished);
    }
    // `fn` belongs to the caller, so the pointer must not outlast this call.
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = nullptr;
}

void WorkerPool::work(int lane, uint64_t seen) {
    inLane = true;
    for (;;) {
        spinFor(kSpin, [&] { return generation_.load(std::memory_order_acquire) != seen; });
        const std::function<void(int)>* job = nullptr;
        int lanes = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] {
                return stopping_ || generation_.load(std::memory_order_relaxed) != seen;
            });
            if (stopping_)
                return;
            seen = generation_.load(std::memory_order_relaxed);
            job = job_;
            lanes = jobLanes_;
        }
        // A worker beyond the run's lanes sits out and is not counted: with three lanes running_
        // starts at 2, and lane 3 must not decrement it.
        if (lane >= lanes || !job)
            continue;
        (*job)(lane);
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking mutex_ keeps the notify from falling between the caller's check of running_
            // and its sleep, where it would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

}  // namespace eng
