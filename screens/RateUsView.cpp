/*
 * Shows a rate button at the bottom right and passes a tap on it to LumoSDKManager. Touches off
 * the button are refused, and the release acts on the node that the press stored.
 */
#include "screens/RateUsView.h"

#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
constexpr const char* kCommon = "common";
}  // namespace

void RateUsView::onRun() {
    eng::Node* ui = LumoReaderManager::getNodeFromStudio(
        "rateus/rateus_shu.csb", ALIGN_RIGHT_BOTTOM, SCALE_WIDTH, 680, 1024);
    setUINode(ui);
    addChild(ui);
    // The same picture in every interface language.
    if (auto* button = dynamic_cast<eng::Sprite*>(ui->getChildByName(kCommon)))
        button->setTexture("rateus/pingjia_zhongwen.png");
}

bool RateUsView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Cleared before the test, so a miss does not leave the button from an earlier touch.
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* button = ui ? ui->getChildByName(kCommon) : nullptr;
    if (!button || !getIsClickNode(button, touch->getLocation()))
        return false;
    setClickNode(button);
    return true;
}

// The release position is not tested: a finger that slides off the button still sends the request.
void RateUsView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (clicked && clicked->getName() == kCommon)
        LumoSDKManager::onCommon();
}
