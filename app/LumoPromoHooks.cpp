/*
 * Hands the bridge, background layer and HUD their callbacks into the promotion classes. Each
 * lambda looks up AppManager or builds its view when it runs, not during install.
 */
#include "app/LumoPromoHooks.h"

#include "engine/base/Ref.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/MoreGamesBtnView.h"
#include "platform/promo/TuiChuView.h"

void LumoPromoHooks::install() {
    LumoJavaCallbacks::setAppListHandler([] {
        AppManager* apps = AppManager::getInstance();
        apps->addXinAppHttp();
        apps->addHuoBaoAppHttp();
        apps->addTuiChuAppHttp();
    });
    // Reads the field at call time, so a value set after install is still seen.
    LumoSDKManager::setSelfTypeReader([] { return AppManager::getInstance()->self_type; });
    LumoBgLayer::setExitDialogFactory([]() -> eng::Node* { return TuiChuView::create(); });
    LumoButtonLayer::setMoreGamesFactory(
        []() -> LumoBaseView* { return eng::createView<MoreGamesBtnView>(); });
}
