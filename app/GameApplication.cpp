/*
 * Sets up the game at launch and chooses between the logo scene and the consent dialog. onLaunch
 * prepares the window and HTTP client, lets LumoMain build the root scene, then reads the stored
 * consent flag: if it is set the logo scene opens, otherwise applyConsentGate shows the dialog.
 * Returning to the foreground restarts the engine and reads the flag again, so a player who left
 * without agreeing meets a new dialog.
 */
#include "app/GameApplication.h"

#include "app/LumoMain.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/consent/YinSiView.h"
#include "platform/consent/YinSiZhengCeManager.h"

#ifndef VELMORA_SERVICE_BASE_URL
#define VELMORA_SERVICE_BASE_URL ""
#endif

namespace {

// The build's web service address; empty when it names none.
constexpr const char* kServiceBaseUrl = VELMORA_SERVICE_BASE_URL;

// A missing key counts as no consent, so a first run gets the dialog.
bool hasConsent() {
    return eng::Engine::getInstance().getSettings().getBool("yinsi_agree", false);
}
}  // namespace

void GameApplication::initContextAttributes() {
    eng::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
    eng::Engine::getInstance().getWindow().setContextAttributes(attributes);
}

bool GameApplication::onLaunch() {
    eng::Engine& engine = eng::Engine::getInstance();
    eng::Window& window = engine.getWindow();
    if (!window.exists())
        window.create("velmora");
    window.setShowStats(false);
    engine.setFrameInterval(1.0f / 60.0f);
    // A platform that named its own service (the desktop host) keeps it. Without any address
    // the HTTP client sends no service request and says so once.
    eng::HttpClient& http = engine.getHttpClient();
    if (http.getServiceBaseUrl().empty())
        http.setServiceBaseUrl(kServiceBaseUrl);

    // onRun registers the scene factories and builds the root layers, so it has to come before the
    // scene change or dialog below.
    LumoMain main;
    main.onRun();

    YinSiZhengCeManager::getInstance()->addYinSiHttp();

    if (hasConsent()) {
        LumoScreenManager::getInstance()->changeScene(SCENE_LOGO, false);
    } else {
        applyConsentGate(false);
    }
    return true;
}

void GameApplication::onBackground() {
    eng::Engine::getInstance().stop();
}

void GameApplication::onForeground() {
    eng::Engine::getInstance().start();
    if (!hasConsent())
        applyConsentGate(true);
}

void GameApplication::applyConsentGate(bool replaceShowing) {
    LumoMainLayer* mainLayer = LumoMainLayer::getInstance();
    if (replaceShowing) {
        // The node showing now, such as the dialog from launch, is removed before the new one goes
        // in.
        if (eng::Node* showing = mainLayer->getUINode())
            showing->removeFromParent();
    }
    mainLayer->addUINode(eng::createView<YinSiView>());
}
