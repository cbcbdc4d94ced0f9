#include "framework/managers/LumoLocalManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "screens/AchievementManager.h"
#include "screens/DailyManager.h"
#include "screens/MapManager.h"

namespace {
eng::Settings& settings() {
    return eng::Engine::getInstance().getSettings();
}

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

void LumoLocalManager::onReadLocal() {
    eng::Settings& store = settings();
    AchievementManager::getInstance()->setAchievementNum(store.getInt("achievementNum", 0));
    LanguageManager::getInstance()->setCurrentLanguage(
        static_cast<LANGUAGE_TYPE>(store.getInt("language", 0)));
    // Every stop is open from the first start, whatever the store says.
    for (MAP_TYPE& entry : MapManager::getInstance()->getMapList())
        entry.open = true;
    DailyManager* daily = DailyManager::getInstance();
    daily->setDailyTime(store.getInt("dailyTime", 0));
    for (DAILY_TYPE& entry : daily->getDailyList())
        entry.open = store.getBool(dailyKey(entry.id), false);
    LumoSoundManager::getInstance()->setSoundFlag(store.getBool("sound_flag", true));
}

void LumoLocalManager::onWriteLocal_Achievement() {
    settings().setInt("achievementNum", AchievementManager::getInstance()->getAchievementNum());
}

void LumoLocalManager::onWriteLocal_Language() {
    settings().setInt("language", LanguageManager::getInstance()->getCurrentLanguage());
}

void LumoLocalManager::onWriteLocal_Map() {
    eng::Settings& store = settings();
    eng::SettingsBatch batch(store);
    for (const MAP_TYPE& entry : MapManager::getInstance()->getMapList())
        store.setBool(mapKey(entry.id), entry.open);
}

void LumoLocalManager::onWriteLocal_Daily() {
    eng::Settings& store = settings();
    DailyManager* daily = DailyManager::getInstance();
    // The day of the month and the seven flags are one record: never leave it half written.
    eng::SettingsBatch batch(store);
    store.setInt("dailyTime", daily->getDailyTime());
    for (const DAILY_TYPE& entry : daily->getDailyList())
        store.setBool(dailyKey(entry.id), entry.open);
}

void LumoLocalManager::onWriteLocal_Sound() {
    settings().setBool("sound_flag", LumoSoundManager::getInstance()->getSoundFlag());
}
