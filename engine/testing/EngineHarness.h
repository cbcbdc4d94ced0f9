#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

class Engine;
class Log;
class Node;
class RecordingAudio;
class Scene;
class Settings;

// A fresh engine for one test: settings stored in a temporary directory, a recording audio
// backend, a chosen window and safe area, and time advanced only by the test, in whole frames.
// Touches are injected the way the host would, between frames.
class EngineHarness {
  public:
    struct Options {
        Size window{680, 1024};
        std::optional<Rect> safeArea;  // the whole window when unset
        // Resource root of the file locator; empty: the staged asset pack of the build tree.
        std::string resourceRoot;
        // Settings directory to reuse (a restart); empty: a fresh one, removed afterwards.
        std::string directory;
        float frameInterval = 1.0f / 60.0f;
        bool echoLog = false;
        // Adds a test failure for every asset log line still present at destruction.
        bool failOnAssetErrors = false;
    };

    EngineHarness();
    explicit EngineHarness(const Options& options);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    Engine& engine();
    const std::string& directory() const { return directory_; }
    // The running scene, created and run on first use.
    Scene* scene();

    // --- time ---
    // Runs the whole frames that `seconds` span (rounded up, 0.3 s at 60 fps is 18 frames).
    int advance(float seconds);
    void advanceFrames(int frames);
    int framesFor(float seconds) const;

    // --- touches (id < 0: a new id) ---
    bool touchBegin(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchEnd(int id, const Vec2& point);
    void touchCancel(int id, const Vec2& point);
    // Press and release at one point, no frame in between. Returns whether the press was claimed.
    bool tap(const Vec2& point, int id = -1);
    // Presses at the first point, moves through the others spread over `seconds` (one move per
    // frame, each waypoint reached exactly), releases at the last point.
    void drag(const std::vector<Vec2>& path, float seconds, int id = -1);
    // Node paths are child names from the running scene, "a/b/c". A missing node fails the test.
    bool tapNode(const std::string& path);
    // Asked about every injected touch's point (began, moved, ended); a non-empty answer says
    // why the point is out of the player's reach and fails the test. Unset: every point goes.
    void setTouchCheck(std::function<std::string(const Vec2&)> check) {
        touchCheck_ = std::move(check);
    }
    bool pressNode(const std::string& path, int id = -1);
    void pressKey(int keyCode);
    void releaseKey(int keyCode);
    void pressBack();  // press and release of the back key

    // --- lookups ---
    Node* find(const std::string& path) const;
    static Node* find(Node* root, const std::string& path);
    static Vec2 worldCentre(const Node* node);
    static std::string pathOf(const Node* node);

    // --- recorders ---
    Log& log();
    RecordingAudio& audio();
    Settings& settings();
    // Texts of the asset log lines (files that could not be found or read).
    std::vector<std::string> assetErrors() const;
    void expectNoAssetErrors() const;

    // Where the resource root points when none was given.
    static std::string defaultResourceRoot();

  private:
    int touchId(int id);
    void checkTouch(const char* what, int id, const Vec2& point) const;

    Options options_;
    std::string directory_;
    bool ownsDirectory_ = false;
    RecordingAudio* audio_ = nullptr;
    int nextId_ = 1000;
    std::function<std::string(const Vec2&)> touchCheck_;
};

}  // namespace eng
