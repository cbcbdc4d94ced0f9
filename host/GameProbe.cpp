/*
 * Reads the game's current screen and its stored settings, and turns them into text that reports
 * can print and expectations can be compared with. Stored values carry no type the caller can ask
 * for, so settingText() finds it by probing, and settingMatches() then compares the resulting
 * text, as numbers where both sides are numbers.
 */
#include "host/GameProbe.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/storage/Settings.h"
#include "framework/managers/LumoScreenManager.h"

namespace host {

namespace {

// Accepts only text that is a finite number to its last character: "1.5" passes, "1.5x" and
// "1e999" don't. Empty text needs its own check, since strtod would leave end on the terminator
// and it would pass as 0. `out` may be overwritten even on failure.
bool readNumber(const std::string& text, double* out) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(*out);
}

}  // namespace

int GameProbe::currentScene() {
    return static_cast<int>(LumoScreenManager::getInstance()->getCurrentScene());
}

std::string GameProbe::sceneName(int scene) {
    static const char* const kNames[] = {"none", "logo",       "title",   "map",      "sauna",
                                         "spa",  "hair salon", "make-up", "dress-up", "show"};
    // Covers negative numbers as well as those past the table: 3 gives "map", 12 gives "scene 12".
    if (scene >= 0 && scene < static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return kNames[scene];
    return "scene " + std::to_string(scene);
}

int GameProbe::storedPoints(const eng::Settings& settings) {
    return settings.getInt("achievementNum", 0);
}

std::optional<std::string> GameProbe::settingText(const eng::Settings& settings,
                                                  const std::string& key) {
    if (!settings.has(key))
        return std::nullopt;
    // A value stored as another type reads as the fallback, so a type is the stored one when two
    // different fallbacks give the same answer.
    if (settings.getBool(key, false) == settings.getBool(key, true))
        return settings.getBool(key) ? "true" : "false";
    if (settings.getInt(key, INT_MIN) == settings.getInt(key, INT_MAX))
        return std::to_string(settings.getInt(key));
    if (settings.getFloat(key, -1.0f) == settings.getFloat(key, 1.0f)) {
        // Default stream formatting keeps six significant digits, so a stored 0.1f reads "0.1".
        std::ostringstream text;
        text << settings.getFloat(key);
        return text.str();
    }
    return settings.getString(key);
}

bool GameProbe::settingMatches(const std::string& stored, const std::string& expected) {
    if (stored == expected)
        return true;
    // Lets "42" match "42.0". The tolerance is one millionth of the expected value, but at least
    // 1e-6: expecting 5000000 allows a difference of 5, expecting 0.5 allows 0.000001.
    double a = 0, b = 0;
    if (readNumber(stored, &a) && readNumber(expected, &b))
        return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
    return false;
}

}  // namespace host
