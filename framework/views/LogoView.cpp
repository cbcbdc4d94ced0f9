#include "framework/views/LogoView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "platform/bridge/LumoSDKManager.h"

void LogoView::onRun() {
    runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([]() {
                                         LumoSDKManager::showSplash();
                                     })}));
}
