#include "platform/consent/YinSiZhengCeManager.h"

#include "engine/base/Log.h"

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() {
    static YinSiZhengCeManager* instance = new YinSiZhengCeManager();
    return instance;
}

void YinSiZhengCeManager::addYinSiHttp() {
    // The download itself comes with the policy text viewer.
    ENG_LOGI("yinsi", "privacy text download requested");
}
