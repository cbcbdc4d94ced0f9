#include "app/LumoPromoHooks.h"

#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/MoreGamesBtnView.h"
#include "platform/promo/PromoViewKit.h"
#include "platform/promo/TuiChuView.h"

void LumoPromoHooks::install() {
    LumoJavaCallbacks::setAppListHandler([] {
        AppManager* apps = AppManager::getInstance();
        apps->addXinAppHttp();
        apps->addHuoBaoAppHttp();
        apps->addTuiChuAppHttp();
    });
    LumoSDKManager::setSelfTypeReader([] { return AppManager::getInstance()->self_type; });
    // A scene switch under an open promotion view must not bring the banner back over it.
    LumoSDKManager::setBannerHold([] {
        return PromoViewKit::anotherPromotionViewOpen(eng::Engine::getInstance().getRunningScene());
    });
    LumoBgLayer::setExitDialogFactory([]() -> eng::Node* { return TuiChuView::create(); });
    LumoButtonLayer::setMoreGamesFactory(
        []() -> LumoBaseView* { return eng::createView<MoreGamesBtnView>(); });
}
