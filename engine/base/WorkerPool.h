#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

// A few worker threads that run one job over several lanes at once: run(lanes, fn) calls
// fn(0) .. fn(lanes - 1), lane 0 on the calling thread and the others on the workers, and
// returns once all are done. The workers start at the first run that wants them (a program that
// never shares work never starts a thread) and wait between runs, spinning only briefly after
// one ends for a run that follows at once. A run made from inside a lane, or while another
// thread's run is going, does its lanes one after another on its own thread.
class WorkerPool {
  public:
    // The most lanes a run is given.
    static constexpr int kMostLanes = 4;

    // `lanes` (1 .. kMostLanes) caps what a run is given.
    explicit WorkerPool(int lanes = defaultLanes());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool the engine's drawing shares, made at its first use.
    static WorkerPool& shared();
    // min(kMostLanes, the processor's threads); the environment's VELMORA_LANES (1 .. 4), when
    // set, takes its place (measuring with one lane).
    static int defaultLanes();

    int getLanes() const { return lanes_; }
    // Worker threads started so far.
    int getStarted() const { return static_cast<int>(workers_.size()); }

    // Calls fn(lane) for every lane below min(lanes, getLanes()), each once, and returns when all
    // have returned. `fn` must not throw.
    void run(int lanes, const std::function<void(int)>& fn);

  private:
    // Runs lane `lane` of every run after run `seen`.
    void work(int lane, uint64_t seen);
    // Starts the workers a run of `lanes` needs; false when the system gives no thread.
    bool start(int lanes);

    const int lanes_;
    std::vector<std::thread> workers_;  // worker k runs lane k + 1
    std::mutex runMutex_;               // one run at a time goes to the workers
    std::mutex mutex_;
    std::condition_variable wake_;  // the workers wait on it for a run
    std::condition_variable done_;  // the caller waits on it for the last lane
    const std::function<void(int)>* job_ = nullptr;
    int jobLanes_ = 0;
    std::atomic<uint64_t> generation_{0};  // counts runs; workers watch it
    std::atomic<int> running_{0};          // lanes of the current run not yet returned
    bool stopping_ = false;
};

}  // namespace eng
