/*
 * Checks how applications register themselves, move through launch, background and foreground, and
 * get stored values onto the disk before the process may end. The tests call Application directly
 * and read the outcome from the Engine singleton, from g_hooks or from the settings file. The
 * engine, g_hooks and g_owner outlive a single test, so the tests take baselines, clear them or
 * put something neutral back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/NativeEntry.h"
#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "tests/engine/SlowDisk.h"
#include "tests/engine/TempDir.h"

namespace eng {
namespace {

std::vector<std::string> g_hooks;

class TestApplication : public Application {
  public:
    void initContextAttributes() override { g_hooks.push_back("attributes"); }
    bool onLaunch() override {
        g_hooks.push_back("launch");
        return true;
    }
    // The flag is read inside the hook, so the recorded text shows whether the engine had already
    // changed state when the hook ran.
    void onBackground() override {
        g_hooks.push_back(std::string("background stopped=") +
                          (Engine::getInstance().isStopped() ? "1" : "0"));
    }
    void onForeground() override {
        g_hooks.push_back(std::string("foreground stopped=") +
                          (Engine::getInstance().isStopped() ? "1" : "0"));
    }
};

// What a game's entry point does: create the new application, then delete the old one.
std::unique_ptr<Application> g_owner;
void entryPoint(JNIEnv*) {
    Application* fresh = new TestApplication();
    // The old application is deleted after the new one is constructed, so its destructor runs
    // while the new one is registered and must leave that entry alone.
    g_owner.reset(fresh);
}

TEST(ApplicationTest, SecondEntryPointCallReplacesTheApplicationAndKeepsOneRegistered) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_FALSE(runNativeEntryPoint(nullptr)) << "nothing registered yet";
    setNativeEntryPoint(&entryPoint);
    ASSERT_TRUE(runNativeEntryPoint(nullptr));
    Application* first = g_owner.get();
    EXPECT_EQ(Application::getInstance(), first);

    ASSERT_TRUE(runNativeEntryPoint(nullptr));
    // Both objects were alive at once during the swap, so their addresses must differ. The first
    // one is gone by now and its pointer is only compared.
    EXPECT_NE(g_owner.get(), first);
    EXPECT_EQ(Application::getInstance(), g_owner.get());

    g_owner.reset();
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, OlderApplicationDeletedLaterLeavesTheNewerRegistered) {
    auto a = std::make_unique<TestApplication>();
    auto b = std::make_unique<TestApplication>();
    EXPECT_EQ(Application::getInstance(), b.get());
    a.reset();
    EXPECT_EQ(Application::getInstance(), b.get());
}

TEST(ApplicationTest, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    TestApplication app;
    Engine& engine = Engine::getInstance();
    g_hooks.clear();
    EXPECT_TRUE(app.launch());
    engine.stepFrame();
    uint64_t frames = engine.getFrameCount();

    app.enterBackground();
    engine.stepFrame();
    engine.stepFrame();
    EXPECT_EQ(engine.getFrameCount(), frames);

    app.enterForeground();
    engine.stepFrame();
    EXPECT_EQ(engine.getFrameCount(), frames + 1);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"attributes", "launch", "background stopped=1",
                                                 "foreground stopped=0"}));
}

// The OS may end a process in the background without another call: going there waits until the
// values stored so far are in the file, also on a disk that takes its time.
TEST(ApplicationTest, GoingToTheBackgroundWritesOutTheStoredValues) {
    test::TempDir dir;
    test::SlowDisk disk;
    Engine& engine = Engine::getInstance();
    engine.setSettings(std::make_unique<Settings>(dir.path()));
    TestApplication app;
    app.launch();
    // With 30 ms added to each sync, going to the background without waiting would let the reads
    // below run before the values are stored.
    disk.delayEachSync(std::chrono::milliseconds(30));
    Settings& settings = engine.getSettings();
    settings.setInt("achievementNum", 7);
    {
        // The inner scope ends the batch before the application goes to the background.
        SettingsBatch batch(settings);
        settings.setInt("day1", 1);
        settings.setInt("day2", 2);
    }
    app.enterBackground();
    EXPECT_EQ(test::SlowDisk::storedInt(dir.path(), "achievementNum"), 7);
    EXPECT_EQ(test::SlowDisk::storedInt(dir.path(), "day2"), 2);
    // The engine keeps its settings beyond this test, so they are replaced before the directory
    // goes out of scope.
    engine.setSettings(std::make_unique<Settings>());
}

}  // namespace
}  // namespace eng
