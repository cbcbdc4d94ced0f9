#include "screens/DailyManager.h"

#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "framework/managers/LumoLocalManager.h"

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
    if (dailyTime_ == 0) {
        setDailyTime(today);
        onOpenDaily(1);
        return true;
    }
    // Only the day of the month is compared, as the reward has always done.
    if (dailyTime_ == today)
        return false;
    for (const DAILY_TYPE& entry : days_) {
        if (!entry.open) {
            // The day of the month is set first so the group write stores both together.
            setDailyTime(today);
            onOpenDaily(entry.id);
            return true;
        }
    }
    onInitDaily();
    setDailyTime(today);
    onOpenDaily(1);
    return true;
}
