/*
 * Counts calls and puts a rating prompt on the UI layer at every third one, unless a stored flag
 * says it was confirmed.
 */
#include "screens/PingFenManager.h"

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/PingFenView.h"

PingFenManager* PingFenManager::getInstance() {
    static PingFenManager* instance = new PingFenManager();
    return instance;
}

bool PingFenManager::check_add_pingfen() {
    // old runs 0, 1, 2: two calls stop here, and the third restarts the count even if no prompt
    // follows.
    const int old = count_++;
    if (old < 2)
        return false;
    count_ = 0;
    if (eng::Engine::getInstance().getSettings().getBool("has_pingfen", false))
        return false;
    PingFenView* view = eng::createView<PingFenView>();
    if (!view)
        return false;
    LumoUiLayer::getInstance()->addChild(view);
    return true;
}
