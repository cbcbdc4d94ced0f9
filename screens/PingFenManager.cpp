#include "screens/PingFenManager.h"

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"

PingFenManager* PingFenManager::getInstance() {
    static PingFenManager* instance = new PingFenManager();
    return instance;
}

bool PingFenManager::check_add_pingfen() {
    const int previous = count_++;
    if (previous < 2)
        return false;
    count_ = 0;
    if (eng::Engine::getInstance().getSettings().getBool("has_pingfen", false))
        return false;
    // The prompt view is not part of the game yet: nothing is shown.
    return false;
}
