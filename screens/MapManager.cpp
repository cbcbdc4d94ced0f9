/*
 * Keeps an open flag for each of six map stops, all closed at first, and has the flags stored when
 * a stop opens.
 */
#include "screens/MapManager.h"

#include "framework/managers/LumoLocalManager.h"

MapManager* MapManager::getInstance() {
    static MapManager* instance = new MapManager();
    return instance;
}

MapManager::MapManager() {
    onInitMap();
}

// Appends to maps_ without clearing it, so the constructor's single call is what keeps one entry
// per stop.
void MapManager::onInitMap() {
    for (int stop = 1; stop <= 6; ++stop)
        maps_.push_back({stop, false});
}

void MapManager::onOpenMap(int stop) {
    for (MAP_TYPE& entry : maps_) {
        if (entry.id != stop)
            continue;
        if (entry.open)
            return;
        entry.open = true;
        LumoLocalManager::getInstance()->onWriteLocal_Map();
        return;
    }
}

MAP_TYPE MapManager::getMap(int stop) const {
    for (const MAP_TYPE& entry : maps_)
        if (entry.id == stop)
            return entry;
    return {stop, false};
}
