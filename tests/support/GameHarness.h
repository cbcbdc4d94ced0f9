#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Types.h"
#include "engine/java/ScriptedJavaBridge.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/storage/Settings.h"

namespace eng {
class EngineHarness;
class Node;
class Scene;
}  // namespace eng

// Runs the game headless the way the platform would: the real native entry point, the
// application's hooks, a scripted Java part and a scripted HTTP transport, with time advanced
// by the test. On destruction it fails the test for every missing-asset log line, so the
// fixtures stay complete.
class GameHarness {
  public:
    // Base URL of the web service the scripted transport stands in for.
    static constexpr const char* kServiceBaseUrl = "http://service.test";

    struct Options {
        eng::Size window{680, 1024};
        // The whole window when unset.
        std::optional<eng::Rect> safeArea;
        // Stored before launch; unset keys stay absent.
        bool consent = false;
        // A settings directory to reuse (a restart); empty: a fresh temporary one.
        std::string settingsDir;
        // The Java part's answer to the banner's height; set, a station's banner shows at once
        // (the show call answered by the success callback) and lifts the game by it.
        std::optional<std::string> bannerHeight;
    };

    // Options of a player who agreed to the privacy policy on an earlier start.
    static Options withConsent() {
        Options options;
        options.consent = true;
        return options;
    }

    GameHarness();
    explicit GameHarness(const Options& options);
    ~GameHarness();

    // The entry point, the context attributes and the launch hook.
    void launch();
    void background();
    void foreground();
    // Whole frames of the frame interval.
    void advance(float seconds);

    bool tap(const eng::Vec2& point);
    // Taps the centre of the node's bounding box, in world coordinates.
    bool tapNode(eng::Node* node);

    // Fingers by number, several down at once; no frame passes. A finger goes down on a point or
    // on a node's centre (a null node fails the test) and answers whether the touch was claimed;
    // it goes up where it last was. Moving or lifting a finger that is not down fails the test.
    bool touchDown(int finger, const eng::Vec2& point);
    bool touchDown(int finger, const eng::Node* node);
    void touchMove(int finger, const eng::Vec2& point);
    void touchUp(int finger);
    void pressBack();

    eng::ScriptedJavaBridge& java() { return *java_; }
    eng::ScriptedHttpTransport& http() { return *http_; }
    eng::RecordingAudio& audio() { return *audio_; }
    eng::Settings& settings();
    eng::Scene* scene() const;
    eng::EngineHarness& engine() { return *engine_; }
    const std::string& settingsDir() const { return settingsDir_; }

    // Defines a Java helper method of the app on the scripted bridge.
    void defineJavaString(const std::string& name, std::optional<std::string> answer);
    void defineJavaVoid(const std::string& name);
    size_t javaCalls(const std::string& name) const { return java_->countCallsTo(name); }

    // Missing-asset lines that do not fail the test (a test that checks the fallback itself).
    void allowMissingAsset(const std::string& fragment) { allowedMissing_.push_back(fragment); }
    std::vector<std::string> missingAssetLines() const;

    // The world centre of a node's bounding box.
    static eng::Vec2 worldCentre(const eng::Node* node);

  private:
    std::unique_ptr<eng::EngineHarness> engine_;
    eng::ScriptedJavaBridge* java_ = nullptr;
    eng::ScriptedHttpTransport* http_ = nullptr;
    eng::RecordingAudio* audio_ = nullptr;
    std::string settingsDir_;
    std::vector<std::string> allowedMissing_;
    int nextTouchId_ = 1;
    // Where each finger that is down last was.
    std::map<int, eng::Vec2> fingers_;
};

// Runs `body` in a child process (singletons start fresh there) and returns its exit code; the
// parent must not have touched the game before. A child that dies by a signal gives -1.
int runInChildProcess(const std::function<int()>& body);
