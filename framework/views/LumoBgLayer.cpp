/*
 * Keeps a key listener registered between onEnter and onExit and answers a released back key by
 * putting an exit dialog on the running scene. The dialog comes from a factory that the
 * application stores beforehand and that is read at each key press.
 */
#include "framework/views/LumoBgLayer.h"

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Settings.h"
#include "framework/views/LumoRootLayers.h"

namespace {
std::function<eng::Node*()>& exitDialogFactory() {
    static std::function<eng::Node*()> factory;
    return factory;
}
}  // namespace

void LumoBgLayer::setExitDialogFactory(std::function<eng::Node*()> factory) {
    exitDialogFactory() = std::move(factory);
}

LumoBgLayer* LumoBgLayer::getInstance() {
    static LumoBgLayer* instance = createRootLayer<LumoBgLayer>();
    return instance;
}

void LumoBgLayer::onEnter() {
    eng::TouchDispatcher& dispatcher = eng::Engine::getInstance().getTouchDispatcher();
    // Entering twice without leaving would otherwise keep two listeners and handle each key twice.
    if (eng::KeyListener* previous = keyListener_.get())
        dispatcher.removeKeyListener(previous);
    eng::KeyListener* listener = eng::KeyListener::create();
    listener->onKeyReleased = [this](int keyCode, eng::Event* event) {
        onKeyReleased(keyCode, event);
    };
    dispatcher.addKeyListener(listener, this);
    keyListener_ = listener;
    eng::Layer::onEnter();
}

void LumoBgLayer::onExit() {
    if (eng::KeyListener* listener = keyListener_.get())
        eng::Engine::getInstance().getTouchDispatcher().removeKeyListener(listener);
    keyListener_.reset();
    eng::Layer::onExit();
}

void LumoBgLayer::onKeyReleased(int keyCode, eng::Event* /*event*/) {
    if (keyCode != static_cast<int>(eng::KeyCode::Back))
        return;
    eng::Engine& engine = eng::Engine::getInstance();
    // A missing entry reads as false, so the key does nothing until the flag has been stored.
    if (!engine.getSettings().getBool("yinsi_agree", false))
        return;
    eng::Scene* scene = engine.getRunningScene();
    // The name set below is what this lookup finds while a dialog is open. The factory is tested
    // before the call because invoking an empty std::function throws.
    if (!scene || scene->getChildByName("tuichu_view") || !exitDialogFactory())
        return;
    eng::Node* dialog = exitDialogFactory()();
    if (!dialog)
        return;
    dialog->setName("tuichu_view");
    scene->addChild(dialog);
}
