#include "app/LumoMain.h"

#include "app/GameRegistry.h"
#include "app/LumoPromoHooks.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileLocator.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LumoLocalManager.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"

void LumoMain::onRun() {
    eng::Engine& engine = eng::Engine::getInstance();
    eng::FileLocator& files = engine.getFileLocator();
    files.addSearchPath("common");
    files.addSearchPath("sound");
    files.addSearchPath("particle");

    // Before the HUD is built and the progress is read: they reach the floors above through
    // these.
    LumoPromoHooks::install();
    GameRegistry::registerAll();

    eng::Scene* scene = eng::Scene::create();
    engine.runWithScene(scene);

    {
        // The start writes back the language and the sound state it settles on: one
        // transaction (one set of syncs) instead of one each.
        eng::SettingsBatch batch(engine.getSettings());
        // Before any layer: the HUD is built with the stored sound state.
        LumoLocalManager::getInstance()->onReadLocal();

        scene->addChild(LumoBgLayer::getInstance());
        scene->addChild(LumoMainLayer::getInstance());
        scene->addChild(LumoButtonLayer::getInstance());
    }
    scene->addChild(LumoUiLayer::getInstance());
    scene->addChild(LumoEffectLayer::getInstance());

    const eng::Size& window = engine.getWindow().getSize();

    eng::Sprite* bannerBg = eng::Sprite::create("hei.png");
    bannerBg->setName("banner_bg");
    bannerBg->setAnchorPoint({0.5f, 0});
    bannerBg->setPosition(window.width * 0.5f, 0);
    // Stretches the 10 x 10 picture to a strip as wide as the window and as high as the banner.
    bannerBg->setScale(window.width * 0.1f, LumoSDKManager::getBannerHeight() * 0.1f);
    scene->addChild(bannerBg);
    bannerBg->setVisible(false);

    eng::Sprite* ads = eng::Sprite::create("ads.png");
    ads->setName("__ads");
    ads->setAnchorPoint({0.5f, 1});
    ads->setPosition(window.width * 0.5f, LumoSDKManager::getBannerHeight());
    scene->addChild(ads);
    ads->setVisible(false);
}
