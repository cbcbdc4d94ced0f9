/*
 * Connects framework and bridge code to concrete screens and managers through callbacks, so that
 * code can build a view or move stored progress without naming the classes. factoryOf wraps a view
 * type as a factory, and flagsOf wraps a list as a pair of functions that read and write its open
 * flags. registerAll hands these over and has to run before the stored progress is read.
 */
#include "app/GameRegistry.h"

#include <vector>

#include "engine/base/Ref.h"
#include "framework/managers/LumoLocalManager.h"
#include "framework/managers/SceneTable.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoButtonLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/consent/YinSiZhengCeKuangView.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementView.h"
#include "screens/DailyManager.h"
#include "screens/HomeView.h"
#include "screens/MapManager.h"
#include "screens/MapView.h"
#include "stations/hair/MakeHairView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpView.h"
#include "stations/makeover/ShowView.h"
#include "stations/sauna_spa/SPAView.h"
#include "stations/sauna_spa/SaunaView.h"

namespace {

// The cast gives the lambda the base pointer as its return type, so each View must derive from
// LumoBaseView. No view is built until the factory is called.
template <class View>
LumoViewFactory factoryOf() {
    return [] { return static_cast<LumoBaseView*>(eng::createView<View>()); };
}

// The stored flags of a list whose entries have an id and an open flag, and back.
template <class Entry>
LumoLocalManager::FlagsOwner flagsOf(std::vector<Entry>& (*list)()) {
    // Captures the function that finds the list, not the list, so the manager is looked up at each
    // read or write and not at registration.
    return {[list] {
                std::vector<LumoLocalManager::StoredFlag> flags;
                for (const Entry& entry : list())
                    flags.push_back({entry.id, entry.open});
                return flags;
            },
            [list](const std::vector<LumoLocalManager::StoredFlag>& flags) {
                // Matches by id, not position. Entries without a stored flag keep their value, and
                // stored ids without an entry are ignored: with entries 1 open, 2 and 3 closed,
                // the flags {2, true} and {5, true} leave 1 and 2 open. If an id is stored twice,
                // the later flag wins.
                for (Entry& entry : list()) {
                    for (const LumoLocalManager::StoredFlag& flag : flags) {
                        if (flag.id == entry.id)
                            entry.open = flag.open;
                    }
                }
            }};
}

// Returns a reference because the writer from flagsOf must change the list itself, not a copy.
std::vector<MAP_TYPE>& mapList() {
    return MapManager::getInstance()->getMapList();
}

std::vector<DAILY_TYPE>& dailyList() {
    return DailyManager::getInstance()->getDailyList();
}

void registerScenes() {
    SceneTable* scenes = SceneTable::getInstance();
    scenes->setScene(SCENE_LOGO, factoryOf<LogoView>());
    scenes->setScene(SCENE_HOME, factoryOf<HomeView>());
    scenes->setScene(SCENE_MAP, factoryOf<MapView>());
    scenes->setScene(SCENE_SAUNA, factoryOf<SaunaView>());
    scenes->setScene(SCENE_SPA, factoryOf<SPAView>());
    scenes->setScene(SCENE_MAKE_HAIR, factoryOf<MakeHairView>());
    scenes->setScene(SCENE_MAKE_UP, factoryOf<MakeUpView>());
    scenes->setScene(SCENE_DRESS_UP, factoryOf<DressUpView>());
    scenes->setScene(SCENE_SHOW, factoryOf<ShowView>());
}

void registerStoredProgress() {
    LumoLocalManager* store = LumoLocalManager::getInstance();
    store->setAchievementOwner(
        {[] { return AchievementManager::getInstance()->getAchievementNum(); },
         [](int points) { AchievementManager::getInstance()->setAchievementNum(points); }});
    store->setMapOwner(flagsOf<MAP_TYPE>(&mapList));
    // Daily progress has two parts, the day value and the open flags, so it takes two owners.
    store->setDailyOwner({[] { return DailyManager::getInstance()->getDailyTime(); },
                          [](int day) { DailyManager::getInstance()->setDailyTime(day); }},
                         flagsOf<DAILY_TYPE>(&dailyList));
}

}  // namespace

void GameRegistry::registerAll() {
    registerScenes();
    registerStoredProgress();
    LumoButtonLayer::setAchievementViewFactory(factoryOf<AchievementView>());
    LumoSDKManager::setPolicyViewerFactory(factoryOf<YinSiZhengCeKuangView>());
}
