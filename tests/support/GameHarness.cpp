/*
 * Wires a headless engine to scripted Java, HTTP and audio parts, then lets a test drive the game
 * through its lifecycle, time and touches. The constructor must finish before launch, since launch
 * starts the application on the bridge, client and settings installed there. Most calls forward to
 * the engine harness, while the finger calls also keep a map of last positions, so that a lift
 * needs only the finger's number. Asset errors gather in the engine harness and are filtered and
 * reported when the object is destroyed.
 */
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "app/NativeEntryPoint.h"
#include "engine/app/Application.h"
#include "engine/app/NativeEntry.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoDrawManager.h"
#include "platform/bridge/LumoJavaCallbacks.h"

GameHarness::GameHarness() : GameHarness(Options()) {}

GameHarness::GameHarness(const Options& options) {
    eng::EngineHarness::Options engineOptions;
    engineOptions.window = options.window;
    engineOptions.safeArea = options.safeArea;
    engineOptions.directory = options.settingsDir;
    engine_ = std::make_unique<eng::EngineHarness>(engineOptions);
    // Read back from the engine, because an empty option makes it choose the directory itself; a
    // later harness given this path sees the same stored settings.
    settingsDir_ = engine_->directory();

    eng::Engine& engine = eng::Engine::getInstance();
    auto java = std::make_unique<eng::ScriptedJavaBridge>();
    // The raw pointer is taken before the move, as the unique_ptr is empty afterwards. The engine
    // owns the bridge, so java_ must not be deleted here; http_ follows the same pattern.
    java_ = java.get();
    engine.setJavaBridge(std::move(java));
    auto http = std::make_unique<eng::ScriptedHttpTransport>();
    http_ = http.get();
    auto client = std::make_unique<eng::HttpClient>(std::move(http));
    // The maker's service is a setting of the host; the scripted transport never connects.
    client->setServiceBaseUrl(kServiceBaseUrl);
    engine.setHttpClient(std::move(client));
    audio_ = &engine_->audio();

    if (options.bannerHeight) {
        java_->defineString(eng::javaHelperClassPath(), "getBannerHeight", *options.bannerHeight);
        java_->defineVoid(eng::javaHelperClassPath(), "showBanner",
                          [] { LumoJavaCallbacks::onBannerSuccess(); });
    }
    if (options.consent)
        engine.getSettings().setBool("yinsi_agree", true);
    // The painting service is a singleton: pictures cached by an earlier test of this process
    // came from that test's files.
    LumoDrawManager::getInstance()->reset();
}

// The body runs before the members are destroyed, so engine_ can still be asked for its errors.
GameHarness::~GameHarness() {
    for (const std::string& line : missingAssetLines())
        ADD_FAILURE() << "missing asset: " << line;
}

void GameHarness::launch() {
    // The real entry point, as the library-load hook runs it.
    ASSERT_EQ(eng::getNativeEntryPoint(), &velmoraNativeEntryPoint);
    // Must precede the lookup of the application, which is expected to exist only once the entry
    // point has run. A failed ASSERT leaves just this method; the caller carries on.
    ASSERT_TRUE(eng::runNativeEntryPoint(nullptr));
    eng::Application* application = eng::Application::getInstance();
    ASSERT_NE(application, nullptr);
    application->initContextAttributes();
    ASSERT_TRUE(application->onLaunch());
}

void GameHarness::background() {
    eng::Application::getInstance()->onBackground();
}

void GameHarness::foreground() {
    eng::Application::getInstance()->onForeground();
}

void GameHarness::advance(float seconds) {
    engine_->advance(seconds);
}

bool GameHarness::tap(const eng::Vec2& point) {
    return engine_->tap(point);
}

bool GameHarness::tapNode(eng::Node* node) {
    if (!node) {
        ADD_FAILURE() << "tap on a missing node";
        return false;
    }
    return engine_->tap(worldCentre(node));
}

bool GameHarness::touchDown(int finger, const eng::Vec2& point) {
    // Stored whether or not the touch is claimed, so an unclaimed finger can still be moved and
    // lifted.
    fingers_[finger] = point;
    return engine_->touchBegin(finger, point);
}

bool GameHarness::touchDown(int finger, const eng::Node* node) {
    if (!node) {
        ADD_FAILURE() << "finger " << finger << " down on a missing node";
        return false;
    }
    return touchDown(finger, worldCentre(node));
}

void GameHarness::touchMove(int finger, const eng::Vec2& point) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) {
        ADD_FAILURE() << "finger " << finger << " moves but is not down";
        return;
    }
    it->second = point;
    engine_->touchMove(finger, point);
}

void GameHarness::touchUp(int finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) {
        ADD_FAILURE() << "finger " << finger << " lifts but is not down";
        return;
    }
    // Copied out first, because erasing the entry invalidates the iterator.
    const eng::Vec2 at = it->second;
    fingers_.erase(it);
    engine_->touchEnd(finger, at);
}

void GameHarness::pressBack() {
    engine_->pressBack();
}

eng::Settings& GameHarness::settings() {
    return eng::Engine::getInstance().getSettings();
}

eng::Scene* GameHarness::scene() const {
    return eng::Engine::getInstance().getRunningScene();
}

void GameHarness::defineJavaString(const std::string& name, std::optional<std::string> answer) {
    java_->defineString(eng::javaHelperClassPath(), name, answer);
}

void GameHarness::defineJavaVoid(const std::string& name) {
    java_->defineVoid(eng::javaHelperClassPath(), name);
}

std::vector<std::string> GameHarness::missingAssetLines() const {
    std::vector<std::string> lines;
    // A fragment matches anywhere in a line: allowing "bed" drops each line containing those
    // letters, and an empty fragment would drop them all.
    for (const std::string& line : engine_->assetErrors()) {
        bool allowed = false;
        for (const std::string& fragment : allowedMissing_)
            allowed = allowed || line.find(fragment) != std::string::npos;
        if (!allowed)
            lines.push_back(line);
    }
    return lines;
}

eng::Vec2 GameHarness::worldCentre(const eng::Node* node) {
    return eng::EngineHarness::worldCentre(node);
}

int runInChildProcess(const std::function<int()>& body) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Only the low eight bits of the code reach the parent, so a body returning 256 would read
        // as 0.
        int code = body();
        // Expectations that failed in the child only show in its output: report them here.
        if (code == 0 && ::testing::Test::HasFailure())
            code = 99;
        // Needed because _exit does not flush stdio; it also skips exit handlers and static
        // destructors inherited from the parent.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
