#include "stations/makeover/SaveFaceView.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderTarget.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"

void SaveFaceView::onSaveFace() {
    eng::Node* ui = getUINode();
    eng::Node* face = ui ? ui->getChildByName("face") : nullptr;
    if (!face)
        return;

    LumoData* data = LumoData::getInstance();
    if (eng::RenderTarget* previous = data->getSaveFace()) {
        data->setSaveFace(nullptr);
        previous->release();
    }

    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::RenderTarget* capture =
        eng::RenderTarget::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (!capture)
        return;
    capture->render(face);
    data->setSaveFace(capture);
    capture->retain();

    capture->setScaleX(LumoScreenManager::getScreenNodeScaleX(face));
    capture->setScaleY(LumoScreenManager::getScreenNodeScaleY(face));
    addChild(capture);
    // Kept with the screen but never seen: the later screens draw it themselves.
    capture->setPosition(-2 * window.width, -2 * window.height);
}
