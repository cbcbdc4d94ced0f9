/*
 * Plays the level-up show as one fixed timeline that starts when setAchievementOpen is called, not
 * when the view is built. That call starts the rays, the sound and the removal timer, picks the
 * badge of the level by its tag and chains its entrance, its pulses and its flight to the HUD. The
 * badge's durations add up to exactly kLifetime, so a change to one of them needs a matching
 * change to the other.
 */
#include "screens/AchievementOpenView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/ImageButton.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoButtonLayer.h"

namespace {
constexpr const char* kLayout = "chengjiu_open.csb";

// Where the badge lands: the HUD's achievements button, folded or not.
eng::Vec2 achievementButtonWorldPosition() {
    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    eng::Node* button = hud->getAchievementButton();
    if (!button || !button->getParent())
        return hud->convertToWorldSpace(eng::Vec2(0, 0));
    return button->getWorldPosition();
}
}  // namespace

void AchievementOpenView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio(kLayout, ALIGN_CENTER, SCALE_FIT, 680, 1024);
    // addGuang and setAchievementOpen find the rays and the badges through this registration.
    setUINode(ui);
    addChild(ui);
}

bool AchievementOpenView::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // Added hidden and shown 2.2 s later: until then the screen below keeps its touches.
    return isVisible();
}

void AchievementOpenView::addGuang() {
    eng::Node* ui = getUINode();
    if (eng::Node* rays = ui ? ui->getChildByName("guang") : nullptr) {
        eng::Node* target = rays;
        // The turn ends at 360 degrees, which looks the same as 0; the reset lets the next round
        // start from 0 as the first one did.
        rays->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::RotateTo::create(1, 180), eng::RotateTo::create(1, 360),
             eng::CallFunc::create([target]() { target->setRotation(0); })})));
    } else {
        ENG_LOGW(eng::kAssetLogTag, "%s has no node guang", kLayout);
    }
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kLifetime), eng::RemoveSelf::create()}));
    LumoSoundManager::getInstance()->onPlayEffect("hecai.mp3");
}

void AchievementOpenView::setAchievementOpen(int level, int x, int y) {
    // Comes before the checks below because it also starts the removal timer: without a layout or
    // a matching badge the pop-up still goes away after 5 s.
    addGuang();
    eng::Node* ui = getUINode();
    if (!ui)
        return;
    eng::Node* badge = nullptr;
    for (eng::Node* child : ui->getChildren()) {
        if (child->getName() != "chengjiu")
            continue;
        child->stopAllActions();
        child->setVisible(false);
        if (!badge && child->getTag() == level)
            badge = child;
    }
    if (!badge) {
        ENG_LOGW(eng::kAssetLogTag, "%s has no badge for level %d", kLayout, level);
        return;
    }
    badge->setVisible(true);
    const float scale = badge->getScale();
    // The layout position is saved before the badge is moved to its starting point, because the
    // entrance ends there.
    const eng::Vec2 place = badge->getPosition();
    if (x != 0 || y != 0) {
        badge->setPosition(badge->getParent()->convertToNodeSpace(
            eng::Vec2(static_cast<float>(x), static_cast<float>(y))));
    }
    eng::Node* self = badge;
    // One second to move in and three pulses of 1 s bring the flight to the 4 s mark; it takes 1 s
    // more and ends as the 5 s lifetime does. A badge that starts at its place still spends the
    // first second, so the timing holds.
    badge->runAction(eng::Sequence::create(
        {eng::MoveTo::create(1, place),
         eng::Repeat::create(eng::Sequence::create({eng::ScaleTo::create(0.5f, scale * 1.5f),
                                                    eng::ScaleTo::create(0.5f, scale)}),
                             3),
         eng::CallFunc::create([this, self]() { flyToButton(self); })}));
}

void AchievementOpenView::flyToButton(eng::Node* badge) {
    // The target is looked up at take-off, so a HUD that folded or unfolded during the first 4 s
    // is met where it is now.
    const eng::Vec2 target =
        badge->getParent()->convertToNodeSpace(achievementButtonWorldPosition());
    badge->runAction(
        eng::Spawn::create({eng::Sequence::create({eng::RotateTo::create(0.5f, 180),
                                                   eng::RotateTo::create(0.5f, 360)}),
                            eng::MoveTo::create(1, target), eng::ScaleTo::create(1, 0)}));
    eng::ParticleSystem* trail = eng::ParticleSystem::create("gensui.plist");
    const eng::Size& size = badge->getContentSize();
    trail->setPosition(size.width * 0.5f, size.height * 0.5f);
    badge->addChild(trail);
}
