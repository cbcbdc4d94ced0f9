/*
 * Moves progress and preferences between the settings store and the objects that own them.
 * onReadLocal pushes stored values, or defaults, out through the registered setters, and the write
 * methods pull the current values back through the getters. The language and the sound flag go
 * straight to their managers and need no registration.
 */
#include "framework/managers/LumoLocalManager.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoSoundManager.h"

namespace {
eng::Settings& settings() {
    return eng::Engine::getInstance().getSettings();
}

// Stop 3 gives "map3_open". The id is part of the key, so renumbering the stops would detach the
// stored flags.
std::string mapKey(int stop) {
    return "map" + std::to_string(stop) + "_open";
}
std::string dailyKey(int day) {
    return "daily" + std::to_string(day) + "_open";
}
}  // namespace

LumoLocalManager* LumoLocalManager::getInstance() {
    static LumoLocalManager* instance = new LumoLocalManager();
    return instance;
}

void LumoLocalManager::setAchievementOwner(NumberOwner points) {
    points_ = std::move(points);
}

void LumoLocalManager::setMapOwner(FlagsOwner stops) {
    stops_ = std::move(stops);
}

void LumoLocalManager::setDailyOwner(NumberOwner dayOfMonth, FlagsOwner days) {
    dayOfMonth_ = std::move(dayOfMonth);
    days_ = std::move(days);
}

void LumoLocalManager::onReadLocal() {
    eng::Settings& store = settings();
    // Calling an empty std::function throws, so an unregistered group is tested for and skipped.
    if (points_.set)
        points_.set(store.getInt("achievementNum", 0));
    LanguageManager::getInstance()->setCurrentLanguage(
        static_cast<LANGUAGE_TYPE>(store.getInt("language", 0)));
    // Every stop is open from the first start, whatever the store says.
    if (stops_.get && stops_.set) {
        // The owner's own list supplies the ids; the flags alone are replaced before the list goes
        // back.
        std::vector<StoredFlag> stops = stops_.get();
        for (StoredFlag& stop : stops)
            stop.open = true;
        stops_.set(stops);
    }
    if (dayOfMonth_.set)
        dayOfMonth_.set(store.getInt("dailyTime", 0));
    if (days_.get && days_.set) {
        std::vector<StoredFlag> days = days_.get();
        // A day with no stored flag reads as not open.
        for (StoredFlag& day : days)
            day.open = store.getBool(dailyKey(day.id), false);
        days_.set(days);
    }
    // Sound is on until a stored value says otherwise.
    LumoSoundManager::getInstance()->setSoundFlag(store.getBool("sound_flag", true));
}

void LumoLocalManager::onWriteLocal_Achievement() {
    if (points_.get)
        settings().setInt("achievementNum", points_.get());
}

void LumoLocalManager::onWriteLocal_Language() {
    settings().setInt("language", LanguageManager::getInstance()->getCurrentLanguage());
}

void LumoLocalManager::onWriteLocal_Map() {
    if (!stops_.get)
        return;
    eng::Settings& store = settings();
    // The batch has to be a named object: it lives to the end of the method and so spans all the
    // writes in the loop.
    eng::SettingsBatch batch(store);
    for (const StoredFlag& stop : stops_.get())
        store.setBool(mapKey(stop.id), stop.open);
}

void LumoLocalManager::onWriteLocal_Daily() {
    // Both getters are needed before anything is written, or the day could be stored without its
    // flags.
    if (!dayOfMonth_.get || !days_.get)
        return;
    eng::Settings& store = settings();
    // The day of the month and the seven flags are one record: never leave it half written.
    eng::SettingsBatch batch(store);
    store.setInt("dailyTime", dayOfMonth_.get());
    for (const StoredFlag& day : days_.get())
        store.setBool(dailyKey(day.id), day.open);
}

void LumoLocalManager::onWriteLocal_Sound() {
    settings().setBool("sound_flag", LumoSoundManager::getInstance()->getSoundFlag());
}
