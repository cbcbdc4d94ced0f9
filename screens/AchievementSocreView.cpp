/*
 * Shows an achievement title bar over a dimmer, hands an award to AchievementManager, then shrinks
 * the bar away and removes itself. onRun builds the parts and starts the lifetime;
 * addAchievementNum, called from outside, queues award and shrink as timed actions on this view.
 * The steps share no fields: each finds the bar again by the child name "title" and tolerates its
 * absence.
 */
#include "screens/AchievementSocreView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "framework/managers/LumoScreenManager.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementTitleView.h"

void AchievementSocreView::onRun() {
    addGrayLayer();
    if (AchievementTitleView* bar = eng::createView<AchievementTitleView>()) {
        bar->setName("title");
        addChild(bar);
    }
    // The lifetime counts from here. With the award queued right away, points land at 0.2 s,
    // shrinking starts at 2.2 s and ends at 2.7 s, just inside the 3 s.
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kLifetime), eng::RemoveSelf::create()}));
}

void AchievementSocreView::onEnter() {
    LumoUIView::onEnter();
    keepBarInSight();
}

void AchievementSocreView::keepBarInSight() {
    auto* bar = dynamic_cast<AchievementTitleView*>(getChildByName("title"));
    eng::Node* strip = bar ? bar->findUINodeOrNull("title/di") : nullptr;
    if (!strip)
        return;
    // The box measured is that of the strip "title/di", while the node handed over for moving is
    // the whole bar.
    LumoScreenManager::keepScreenNodeInside(bar, LumoScreenManager::getScreenNodeBox(strip),
                                            LumoScreenManager::getScreenVisibleRect());
}

bool AchievementSocreView::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    return true;
}

void AchievementSocreView::addAchievementNum(int points) {
    runAction(eng::Sequence::create({eng::DelayTime::create(kAwardDelay),
                                     eng::CallFunc::create([this, points]() { award(points); }),
                                     eng::DelayTime::create(kShrinkDelay),
                                     eng::CallFunc::create([this]() { shrink(); })}));
}

void AchievementSocreView::award(int points) {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    // The badge's place is read now, once the pop-up has a parent, so it is a screen position.
    int badgeX = 0;
    int badgeY = 0;
    auto* bar = dynamic_cast<AchievementTitleView*>(getChildByName("title"));
    // Without the star the badge point stays (0, 0), so the level-up badge starts at its own place
    // and the points are still added.
    if (eng::Node* end = bar ? bar->findUINode("title/end") : nullptr) {
        const eng::Vec2 world = end->getWorldPosition();
        badgeX = static_cast<int>(world.x);
        badgeY = static_cast<int>(world.y);
    } else {
        ENG_LOGW("achievement", "stage-complete pop-up without its bar's end star");
    }
    AchievementManager::getInstance()->addAchievementNum(
        points, static_cast<int>(window.width * 0.5f), static_cast<int>(window.height * 0.5f),
        badgeX, badgeY);
}

void AchievementSocreView::shrink() {
    auto* bar = dynamic_cast<AchievementTitleView*>(getChildByName("title"));
    eng::Node* ui = bar ? bar->getUINode() : nullptr;
    // This "title" is a node inside the bar's layout, not the bar itself, which carries the same
    // name as this view's child.
    if (eng::Node* title = ui ? ui->getChildByName("title") : nullptr)
        title->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0)));
    if (eng::Node* gray = getChildByName("grayLayer"))
        gray->runAction(eng::FadeTo::create(0.5f, 0));
}
