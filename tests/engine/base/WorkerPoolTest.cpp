#include "engine/base/WorkerPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

using namespace eng;

namespace {

// Every run calls each of its lanes exactly once, lane 0 on the caller's thread and the others
// on the workers, back to back and whatever lanes each asks for; a run from inside a lane does
// its own lanes in turn, each once too.
TEST(WorkerPool, EveryLaneRunsOncePerRun) {
    WorkerPool pool(4);
    EXPECT_EQ(pool.getStarted(), 0);  // nothing started before the first run
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 2000; ++round) {
        const int lanes = 1 + round % 5;  // 5 asks for more than the pool has
        std::array<std::atomic<int>, 5> calls{};
        std::array<std::thread::id, 5> threads{};
        pool.run(lanes, [&](int lane) {
            ++calls[lane];
            threads[lane] = std::this_thread::get_id();
        });
        for (int lane = 0; lane < 5; ++lane)
            ASSERT_EQ(calls[lane], lane < std::min(lanes, 4) ? 1 : 0) << round << " " << lane;
        ASSERT_EQ(threads[0], caller);
        for (int lane = 1; lane < std::min(lanes, 4); ++lane)
            ASSERT_NE(threads[lane], caller) << round;
    }
    EXPECT_EQ(pool.getStarted(), 3);

    std::array<std::array<std::atomic<int>, 4>, 4> nested{};
    std::set<std::thread::id> inner[4];
    pool.run(4, [&](int outer) {
        pool.run(4, [&](int lane) {
            ++nested[outer][lane];
            inner[outer].insert(std::this_thread::get_id());
        });
    });
    for (int outer = 0; outer < 4; ++outer) {
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(nested[outer][lane], 1) << outer << " " << lane;
        EXPECT_EQ(inner[outer].size(), 1u) << outer;
    }
}

// A pool goes away with its workers waiting, just after a run or long after one, and a pool of one
// lane never starts a thread.
TEST(WorkerPool, DestroyedWithIdleWorkers) {
    for (int i = 0; i < 50; ++i) {
        auto pool = std::make_unique<WorkerPool>(4);
        std::atomic<int> calls{0};
        pool->run(4, [&](int) { ++calls; });
        EXPECT_EQ(calls, 4);
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the workers asleep
        pool.reset();
    }
    WorkerPool single(1);
    int calls = 0;
    single.run(4, [&](int lane) { calls += lane + 1; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(single.getStarted(), 0);
}

}  // namespace
