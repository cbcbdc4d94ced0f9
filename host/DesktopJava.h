#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class ScriptedJavaBridge;
}

namespace host {

// The app's Java part as the desktop stands it in, on the scripted Java bridge: every helper
// method answers the way a phone without advertising would, and the native callbacks the Java
// part would post to the engine's thread are queued here in engine time and delivered between
// frames (deliverDue).
//
//   showSplash       the splash closes 1 s later (the splash-closed callback)
//   showBanner       the banner is reported loaded (at the next frame boundary)
//   getBannerHeight  "100"
//   getLanguage      the language number of the locale (LC_ALL, LC_MESSAGES, LANG)
//   onExit           the program ends
//   all others       only logged
// At start the installed-apps callback is queued once with the given list.
class DesktopJava {
  public:
    static constexpr double kSplashSeconds = 1.0;
    static constexpr const char* kBannerHeight = "100";

    DesktopJava(eng::ScriptedJavaBridge& bridge, std::string installedApps);
    DesktopJava(const DesktopJava&) = delete;
    DesktopJava& operator=(const DesktopJava&) = delete;

    // Registers every helper method on the bridge and queues the installed-apps callback.
    void install();
    // Runs the callbacks due by the engine's time now, in the order they fall due.
    void deliverDue();
    bool isExitRequested() const { return exitRequested_; }
    size_t getPendingCount() const { return pending_.size(); }

    // The game's language number for a locale such as "fr_FR.UTF-8"; English (2) for any locale
    // the game has no language for.
    static int languageForLocale(const std::string& locale);
    // The locale of the environment as POSIX orders it: LC_ALL, LC_MESSAGES, then LANG.
    static std::string environmentLocale();

  private:
    struct Pending {
        double due;
        std::string name;
        std::function<void()> run;
    };
    void queue(double delay, const std::string& name, std::function<void()> run);

    eng::ScriptedJavaBridge& bridge_;
    std::string installedApps_;
    std::vector<Pending> pending_;
    bool exitRequested_ = false;
};

}  // namespace host
