/*
 * Ends a station with a score pop-up and the next button, which appears even if the pop-up could
 * not be made.
 */
#include "screens/StationEnd.h"

#include "engine/base/Ref.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoButtonLayer.h"
#include "screens/AchievementSocreView.h"

void StationEnd::show(LumoBaseView* station, int points) {
    if (!station)
        return;
    if (AchievementSocreView* popUp = eng::createView<AchievementSocreView>()) {
        popUp->addAchievementNum(points);
        station->addChild(popUp);
    }
    LumoButtonLayer::getInstance()->setNextVisible(true);
}
