#include "screens/DailyManager.h"

#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LumoLocalManager.h"
#include "screens/AchievementManager.h"

DailyManager* DailyManager::getInstance() {
    static DailyManager* instance = new DailyManager();
    return instance;
}

DailyManager::DailyManager() {
    onInitDaily();
}

void DailyManager::onInitDaily() {
    days_.clear();
    for (int day = 1; day <= 7; ++day)
        days_.push_back({day, false});
}

void DailyManager::onOpenDaily(int day) {
    for (DAILY_TYPE& entry : days_) {
        if (entry.id != day)
            continue;
        if (entry.open)
            return;
        entry.open = true;
        LumoLocalManager::getInstance()->onWriteLocal_Daily();
        return;
    }
}

bool DailyManager::onOpenDailyView() {
    const int today = eng::Engine::getInstance().getClock().dayOfMonth();
    // Only the day of the month is compared, as the reward has always done.
    if (dailyTime_ == today)
        return false;
    int day = 1;
    if (dailyTime_ != 0) {
        day = 0;
        for (const DAILY_TYPE& entry : days_) {
            if (!entry.open) {
                day = entry.id;
                break;
            }
        }
        if (day == 0) {
            onInitDaily();
            day = 1;
        }
    }
    // The day, its flags and its points are one record: the points are added here, not by the
    // board's animation, so closing the board or leaving the map early loses nothing.
    eng::SettingsBatch batch(eng::Engine::getInstance().getSettings());
    // The day of the month is set first so the group write stores both together.
    setDailyTime(today);
    const bool wasOpen = days_[static_cast<size_t>(day - 1)].open;
    onOpenDaily(day);
    // A store that had the day open already still gets today's day of the month.
    if (wasOpen)
        LumoLocalManager::getInstance()->onWriteLocal_Daily();
    AchievementManager::getInstance()->addAchievementNumSilently(getDailyPoints(day));
    return true;
}

int DailyManager::getNewestOpenDay() const {
    for (auto it = days_.rbegin(); it != days_.rend(); ++it) {
        if (it->open)
            return it->id;
    }
    return 0;
}
