// Native callbacks as Java calls them: at once on the engine's thread, queued from any other, and
// never letting an exception out.
#include "engine/java/JavaCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {

// Counts entries, not occurrences: an entry holding the fragment twice adds one.
size_t countLogLines(const std::string& fragment) {
    size_t count = 0;
    for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries())
        count += entry.text.find(fragment) != std::string::npos;
    return count;
}

class JavaCallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The engine and its log are shared by all tests, so each one claims the engine for the
        // thread it runs on and drops older lines; the exact counts below rely on both.
        Engine::getInstance().bindToCurrentThread();
        Engine::getInstance().getLog().clear();
    }
    // A Java thread of the app's own (an advertising service's) calling a native method.
    static void callFromAnotherThread(const char* name, std::function<void()> work) {
        std::thread java([&] { runJavaCallback(name, work); });
        // Joining before returning keeps the reference captures valid and fixes the queue order:
        // the first work is queued before the second thread starts.
        java.join();
    }
};

TEST_F(JavaCallbackTest, OnTheEngineThreadTheWorkRunsAtOnce) {
    int runs = 0;
    runJavaCallback("A.b", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Engine::getInstance().getLog().getEntries().empty());
}

TEST_F(JavaCallbackTest, FromAnotherThreadTheWorkWaitsForTheEngineThreadAndIsLoggedOnce) {
    std::vector<std::string> order;
    std::thread::id ranOn;
    callFromAnotherThread("A.first", [&] {
        order.push_back("first");
        ranOn = std::this_thread::get_id();
    });
    callFromAnotherThread("A.second", [&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()) << "nothing runs on the calling thread";

    Engine& engine = Engine::getInstance();
    engine.stop();  // the queue is served while the frame loop is stopped too
    engine.stepFrame();
    engine.start();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Two callbacks came from other threads, yet the notice appears once and names the first;
    // A.third below does not repeat it either.
    EXPECT_EQ(countLogLines("came from another thread"), 1u);
    EXPECT_EQ(countLogLines("A.first"), 1u);

    callFromAnotherThread("A.third", [&] { order.push_back("third"); });
    engine.stepFrame();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(countLogLines("came from another thread"), 1u);
}

TEST_F(JavaCallbackTest, AnExceptionIsCaughtAndLoggedWhereverTheWorkRuns) {
    EXPECT_NO_THROW(runJavaCallback("A.throws", [] { throw std::runtime_error("boom"); }));
    // A thrown int has no message to log, so the line expected below carries only the callback's
    // name.
    EXPECT_NO_THROW(runJavaCallback("A.throwsAnything", [] { throw 7; }));
    callFromAnotherThread("A.later", [] { throw std::logic_error("queued boom"); });
    // The queued work throws inside this frame, long after its calling thread has returned, so the
    // exception must be stopped here or it would leave the frame loop.
    EXPECT_NO_THROW(Engine::getInstance().stepFrame());
    EXPECT_EQ(countLogLines("native callback A.throws failed: boom"), 1u);
    EXPECT_EQ(countLogLines("native callback A.throwsAnything failed"), 1u);
    EXPECT_EQ(countLogLines("native callback A.later failed: queued boom"), 1u);
}

class LaunchedApplication : public Application {
  public:
    bool onLaunch() override { return true; }
};

// Once the Java VM has loaded the library its threads may call back before the platform
// launches the application: until the launch binds the engine's thread, every call, also one
// from the loading thread, waits for it, and none runs on its own thread or beside another.
TEST(JavaCallbackBeforeLaunch, WaitsForTheThreadThatLaunches) {
    Engine& engine = Engine::getInstance();
    engine.getLog().clear();
    engine.holdUntilBound();  // as JNI_OnLoad does
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::thread::id> ranOn;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    const auto work = [&](const char* name) {
        return [&, name] {
            overlapped = overlapped || running.fetch_add(1) > 0;
            std::this_thread::yield();
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(name);
            ranOn.push_back(std::this_thread::get_id());
            running.fetch_sub(1);
        };
    };
    runJavaCallback("A.loading", work("loading"));
    std::thread first([&] { runJavaCallback("A.first", work("first")); });
    first.join();
    std::thread second([&] { runJavaCallback("A.second", work("second")); });
    second.join();
    EXPECT_TRUE(order.empty()) << "a call ran before the launch";

    LaunchedApplication application;
    ASSERT_TRUE(application.launch());
    EXPECT_TRUE(order.empty()) << "queued work runs with the frames";
    engine.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"loading", "first", "second"}));
    for (const std::thread::id& thread : ranOn)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_FALSE(overlapped);
    // From the launch on, the launching thread runs its calls at once.
    runJavaCallback("A.after", work("after"));
    EXPECT_EQ(order.back(), "after");
}

}  // namespace
}  // namespace eng
