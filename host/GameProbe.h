#pragma once

#include <optional>
#include <string>

namespace eng {
class Settings;
}

namespace host {

// What the host reads of the game to report and to check expectations; it changes nothing.
class GameProbe {
  public:
    GameProbe() = delete;

    // The screen manager's current scene number (0 before the first screen).
    static int currentScene();
    // A name for a scene number, for the summary.
    static std::string sceneName(int scene);
    // The stored achievement points.
    static int storedPoints(const eng::Settings& settings);
    // A stored value as text ("true", "42", "1.5", the string itself); nullopt when the key is
    // not stored.
    static std::optional<std::string> settingText(const eng::Settings& settings,
                                                  const std::string& key);
    // Whether a stored value reads as `expected` (numbers compared as numbers).
    static bool settingMatches(const std::string& stored, const std::string& expected);
};

}  // namespace host
