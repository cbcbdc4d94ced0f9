#include "platform/promo/MoreGamesView.h"

#include "framework/loaders/LumoReaderManager.h"

namespace {
constexpr const char* kMoreGames = "moregames";
}  // namespace

void MoreGamesView::onRun() {
    // The layout's own timeline is the button's animation.
    eng::Node* ui = LumoReaderManager::getActionNodeFromStudio(
        "moregames/moregames.csb", ALIGN_LEFT_BOTTOM, SCALE_WIDTH, true);
    setUINode(ui);
    addChild(ui);
}

bool MoreGamesView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* button = ui ? ui->getChildByName(kMoreGames) : nullptr;
    if (!button || !getIsClickNode(button, touch->getLocation()))
        return false;
    setClickNode(button);
    return true;
}

void MoreGamesView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // The press is taken so it does not reach the title screen; there is no more-apps page to
    // open.
}
