/*
 * Drives each frame and hands out the engine's services, which are built on first request unless
 * the host has set its own. Other threads put work into a mutex-guarded queue, and stepFrame
 * empties it before time advances, so it runs even while the engine is stopped. The scheduler's
 * frame count is raised before actions step and its timers fire after them. HTTP polling joins the
 * frame as an ordinary frame hook.
 */
#include "engine/core/Engine.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/java/JavaBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Texture.h"
#include "engine/storage/FileLocator.h"
#include "engine/storage/Settings.h"

namespace eng {

struct Engine::Services {
    std::unique_ptr<ActionManager> actions;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<TouchDispatcher> touches;
    std::unique_ptr<FileLocator> files;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Log> log;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<JavaBridge> java;
    RefPtr<Scene> scene;
    // Set once the polling hook is registered, so replacing the client never adds a second one.
    bool httpHooked = false;

    std::atomic<bool> threadBound{false};
    std::atomic<bool> heldUntilBound{false};
    // Read only once threadBound is true; bindToCurrentThread writes it before setting that flag.
    std::thread::id thread;
    std::mutex queueMutex;
    // Guarded by queueMutex.
    std::vector<std::function<void()>> queue;
};

Engine& Engine::getInstance() {
    // Never destroyed: nodes released during process teardown still reach their services.
    static Engine* engine = new Engine();
    return *engine;
}

Engine::Engine() : services_(std::make_unique<Services>()) {}

// Defined here because deleting the unique_ptr's Services needs the complete type, which the
// header only declares.
Engine::~Engine() = default;

void Engine::runWithScene(Scene* scene) {
    if (!scene || scene == services_->scene.get())
        return;
    // Holds the outgoing scene through its exit and cleanup, after the engine's own reference has
    // moved on. getRunningScene() already returns the new scene during those calls.
    RefPtr<Scene> old = services_->scene;
    services_->scene = scene;
    if (old) {
        if (old->isRunning())
            old->onExit();
        old->cleanup();
    }
    if (!scene->isRunning())
        scene->onEnter();
}

Scene* Engine::getRunningScene() const {
    return services_->scene.get();
}

void Engine::stepFrame() {
    stepFrame(frameInterval_);
}

void Engine::bindToCurrentThread() {
    services_->thread = std::this_thread::get_id();
    services_->threadBound.store(true);
}

void Engine::holdUntilBound() {
    services_->heldUntilBound.store(true);
}

bool Engine::isEngineThread() const {
    // Before any bind the answer is the same for every caller: true normally, false once
    // holdUntilBound() was called.
    if (!services_->threadBound.load())
        return !services_->heldUntilBound.load();
    return services_->thread == std::this_thread::get_id();
}

void Engine::runOnEngineThread(std::function<void()> task) {
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(services_->queueMutex);
    services_->queue.push_back(std::move(task));
}

void Engine::runQueuedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers only the swap. Tasks run without it, so one may call runOnEngineThread()
        // without deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(services_->queueMutex);
        tasks.swap(services_->queue);
    }
    // Work queued while these run waits for the next frame.
    for (const auto& task : tasks)
        task();
}

void Engine::stepFrame(float dt) {
    if (!services_->threadBound.load())
        bindToCurrentThread();
    runQueuedTasks();
    // Tested after the queue has run, so a task that calls stop() or start() decides whether this
    // very frame advances.
    if (stopped_)
        return;
    totalTime_ += dt;
    ++frames_;
    // Must precede the actions. With the scheduler at frame 7, this makes it 8, so a timer
    // scheduled by an action is eligible from 9 and waits. Without it, that timer would be
    // eligible from 8 and update() would count up to 8 and run it at once.
    getScheduler().beginFrame();
    getActionManager().update(dt);
    getScheduler().update(dt);
    // Counted first: a hook registered meanwhile runs from the next frame. No copy, so a frame
    // allocates nothing here.
    const size_t hooks = frameHooks_.size();
    for (size_t i = 0; i < hooks; ++i)
        frameHooks_[i]();
    AutoreleasePool::drain();
    // The scene is looked up here, so a switch made earlier in the frame is what gets drawn.
    if (renderHook_ && services_->scene)
        renderHook_(services_->scene.get());
}

void Engine::purgeCaches() {
    // A copy, so a hook may call addPurgeHook() without invalidating this loop; the added hook
    // first runs at the next purge.
    const std::vector<std::function<void()>> hooks = purgeHooks_;
    for (const auto& hook : hooks)
        hook();
    TextureCache::getInstance().removeUnusedTextures();
    TextureCache::getInstance().forgetMissing();
}

void Engine::addPurgeHook(std::function<void()> hook) {
    if (hook)
        purgeHooks_.push_back(std::move(hook));
}

void Engine::addFrameHook(std::function<void()> hook) {
    if (hook)
        frameHooks_.push_back(std::move(hook));
}

Scheduler& Engine::getScheduler() {
    if (!services_->scheduler)
        services_->scheduler = std::make_unique<Scheduler>();
    return *services_->scheduler;
}

ActionManager& Engine::getActionManager() {
    if (!services_->actions)
        services_->actions = std::make_unique<ActionManager>();
    return *services_->actions;
}

TouchDispatcher& Engine::getTouchDispatcher() {
    if (!services_->touches)
        services_->touches = std::make_unique<TouchDispatcher>();
    return *services_->touches;
}

FileLocator& Engine::getFileLocator() {
    if (!services_->files)
        services_->files = std::make_unique<FileLocator>();
    return *services_->files;
}

// Passing null to setSettings() makes the next call here build a default again; audio, HTTP client
// and Java bridge work alike.
Settings& Engine::getSettings() {
    if (!services_->settings)
        services_->settings = std::make_unique<Settings>();
    return *services_->settings;
}

Audio& Engine::getAudio() {
    if (!services_->audio)
        services_->audio = std::make_unique<RecordingAudio>();
    return *services_->audio;
}

Log& Engine::getLog() {
    if (!services_->log)
        services_->log = std::make_unique<Log>();
    return *services_->log;
}

Clock& Engine::getClock() {
    if (!services_->clock)
        services_->clock = std::make_unique<Clock>();
    return *services_->clock;
}

HttpClient& Engine::getHttpClient() {
    // Goes through the setter so that the default client gets its polling hook too.
    if (!services_->http)
        setHttpClient(std::make_unique<HttpClient>(createDefaultHttpTransport()));
    return *services_->http;
}

JavaBridge& Engine::getJavaBridge() {
    if (!services_->java)
        services_->java = createDefaultJavaBridge();
    return *services_->java;
}

void Engine::setSettings(std::unique_ptr<Settings> settings) {
    services_->settings = std::move(settings);
}

void Engine::setAudio(std::unique_ptr<Audio> audio) {
    services_->audio = std::move(audio);
}

void Engine::setHttpClient(std::unique_ptr<HttpClient> client) {
    services_->http = std::move(client);
    if (!services_->httpHooked) {
        // One hook for the lifetime of the engine; it polls whichever client is current.
        services_->httpHooked = true;
        // The raw pointer stays good because Services is a separate heap object that the engine
        // never replaces.
        Services* services = services_.get();
        addFrameHook([services] {
            if (services->http)
                services->http->poll();
        });
    }
}

void Engine::setJavaBridge(std::unique_ptr<JavaBridge> bridge) {
    services_->java = std::move(bridge);
}

}  // namespace eng
