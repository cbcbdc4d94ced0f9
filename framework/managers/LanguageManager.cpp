#include "framework/managers/LanguageManager.h"

#include "framework/managers/LumoLocalManager.h"
#include "platform/bridge/LumoSDKManager.h"

LanguageManager* LanguageManager::getInstance() {
    static LanguageManager* instance = new LanguageManager();
    return instance;
}

void LanguageManager::setCurrentLanguage(LANGUAGE_TYPE language) {
    if (language == LANGUAGE_UNSET) {
        // The bridge hands only a non-zero answer back, so this recursion ends after one step.
        LumoSDKManager::getLanguage();
        return;
    }
    current_ = language;
    LumoLocalManager::getInstance()->onWriteLocal_Language();
}
