#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/core/Window.h"

namespace eng {

class ActionManager;
class Audio;
class FileLocator;
class HttpClient;
class JavaBridge;
class Log;
class Clock;
class Scene;
class Scheduler;
class Settings;
class TouchDispatcher;
class Node;

// The frame loop and the owner of the engine's services. One per process.
//
// Order inside one frame: work queued from other threads runs, time advances, actions step
// (targets in order of first use, then start order), timers fire, frame hooks run (network
// completions), the release pool drains, then the optional render hook. Input, keys and Java
// callbacks are dispatched between frames.
class Engine {
  public:
    static Engine& getInstance();

    Window& getWindow() { return window_; }
    void runWithScene(Scene* scene);
    Scene* getRunningScene() const;

    void setFrameInterval(float seconds) { frameInterval_ = seconds; }
    float getFrameInterval() const { return frameInterval_; }
    // One frame of the frame interval; while stopped only the queued work runs.
    void stepFrame();
    void stepFrame(float dt);
    void stop() { stopped_ = true; }
    void start() { stopped_ = false; }
    bool isStopped() const { return stopped_; }
    // The engine's thread: the one that launched the application (Application::launch binds it)
    // or, before any launch, stepped the first frame. Until then every thread counts as it,
    // unless holdUntilBound() was called: from then on no thread does until one binds, so work
    // handed to the engine's thread from any thread waits in the queue for it.
    void bindToCurrentThread();
    void holdUntilBound();
    bool isEngineThread() const;
    // Queues `task` for the engine's thread; safe from any thread. Queued work runs at the start
    // of the next frame, in the order queued, also while the frame loop is stopped.
    void runOnEngineThread(std::function<void()> task);
    // Runs the queued work now; on the engine's thread only.
    void runQueuedTasks();

    // Seconds of frame time since the start, and frames run.
    double getTotalTime() const { return totalTime_; }
    uint64_t getFrameCount() const { return frames_; }
    // Drops cached data no longer in use (unused textures, parsed layouts, ...).
    void purgeCaches();
    void addPurgeHook(std::function<void()> hook);

    // Called once per frame after the timers (the HTTP client registers here).
    void addFrameHook(std::function<void()> hook);
    void setRenderHook(std::function<void(Scene*)> hook) { renderHook_ = std::move(hook); }

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    TouchDispatcher& getTouchDispatcher();
    FileLocator& getFileLocator();
    Settings& getSettings();
    Audio& getAudio();
    Log& getLog();
    Clock& getClock();
    HttpClient& getHttpClient();
    JavaBridge& getJavaBridge();

    // Service replacement by the host or a test harness.
    void setSettings(std::unique_ptr<Settings> settings);
    void setAudio(std::unique_ptr<Audio> audio);
    void setHttpClient(std::unique_ptr<HttpClient> client);
    void setJavaBridge(std::unique_ptr<JavaBridge> bridge);

  private:
    Engine();
    ~Engine();
    struct Services;
    Window window_;
    float frameInterval_ = 1.0f / 60.0f;
    bool stopped_ = false;
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    // A deque: a hook may register another while it runs, and the running one stays put.
    std::deque<std::function<void()>> frameHooks_;
    std::vector<std::function<void()>> purgeHooks_;
    std::function<void(Scene*)> renderHook_;
    std::unique_ptr<Services> services_;
};

}  // namespace eng
