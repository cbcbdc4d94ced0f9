#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/base/Types.h"
#include "host/HostOptions.h"

namespace eng {
class Scene;
class ScriptedJavaBridge;
class Settings;
}  // namespace eng

namespace host {

class DesktopJava;
class DesktopWindow;
class FrameTimes;
class HostConsole;
class ScreenPicture;
class ServiceServer;

// The game running on the desktop: the engine's services stood in (settings folder, Java part,
// web service), the game started through its native entry point and application hooks, and
// time advanced in whole frames. Headless, frames run as fast as they can and every web request
// is answered before the next frame; with a window they run at 60 a second.
class HostSession {
  public:
    // The design canvas: the window's size in points.
    static constexpr int kDesignWidth = 680;
    static constexpr int kDesignHeight = 1024;

    HostSession(const HostOptions& options, HostConsole& console);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Sets up the services and launches the game; false (and `error`) when it cannot.
    bool start(std::string* error);

    // One frame: due Java callbacks and window input, the frame, then progress and the picture.
    void stepFrame();
    int framesFor(double seconds) const;
    // Whole frames spanning `seconds`; stops early once the program should end.
    void advance(double seconds);
    // The game called onExit, or the window was closed.
    bool shouldEnd() const;
    std::string endReason() const;

    // Input, between frames, in world points (origin bottom-left).
    int newTouchId() { return nextTouchId_++; }
    bool touchBegan(int id, const eng::Vec2& point);
    void touchMoved(int id, const eng::Vec2& point);
    void touchEnded(int id, const eng::Vec2& point);
    void pressBack();
    void enterBackground();
    void enterForeground();

    // Draws the window's picture of the scene as it stands now.
    const ScreenPicture& drawPicture();
    // Writes the window's picture to <out>/<name>.png; the path, or empty (and `error`).
    std::string shot(const std::string& name, std::string* error);

    eng::Scene* getScene() const;
    eng::Settings& getSettings() const;
    eng::ScriptedJavaBridge& getJava() const { return *java_; }
    int getCurrentScene() const;
    double getTime() const;
    // Scene numbers of the screens shown so far (1 and up).
    const std::set<int>& getVisitedScenes() const { return visited_; }
    HostConsole& getConsole() const { return console_; }

    // Notes the current scene; the host calls it after every frame and every input.
    void noteScene();

    // With --scale: the times of the frames so far, and the last picture drawn at that scale.
    const FrameTimes* getFrameTimes() const { return frameTimes_.get(); }
    const ScreenPicture* getDensePicture() const;
    // The script line being played, which frame times name (0 outside a script).
    void setScriptLine(int line) { scriptLine_ = line; }

  private:
    // The game's step and the picture drawn at the dense scale, timed.
    void timeFrame();

    HostOptions options_;
    HostConsole& console_;
    std::unique_ptr<ServiceServer> server_;
    std::unique_ptr<DesktopJava> desktopJava_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<ScreenPicture> picture_;
    std::unique_ptr<ScreenPicture> densePicture_;
    std::unique_ptr<FrameTimes> frameTimes_;
    int scriptLine_ = 0;
    eng::ScriptedJavaBridge* java_ = nullptr;  // owned by the engine
    std::set<int> visited_;
    int nextTouchId_ = 1;
    bool started_ = false;
};

}  // namespace host
