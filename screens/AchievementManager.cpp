#include "screens/AchievementManager.h"

AchievementManager* AchievementManager::getInstance() {
    static AchievementManager* instance = new AchievementManager();
    return instance;
}

AchievementManager::AchievementManager() {
    onInitAchievement();
}

void AchievementManager::onInitAchievement() {
    static const struct {
        int num;
        int iconNum;
    } kSteps[] = {{40, 11},  {60, 7},  {80, 11}, {100, 11}, {120, 11}, {140, 11},
                  {160, 13}, {180, 1}, {200, 7}, {220, 8},  {240, 10}, {260, 17}};
    int id = 1;
    for (const auto& step : kSteps)
        steps_.push_back({id++, step.num, "", step.iconNum});
    // Sentinel past the twelfth step: one billion points, never reached.
    steps_.push_back({id, 1000000000, "end", 0});
}
