/*
 * Fills the panel from the manager's total once the layout is loaded, then lets the player select
 * badges. A touch is handled in two halves: onTouchBegan remembers the node that was hit, and
 * onTouchEnded acts on it by its name. Badges and their grey covers sit in two separate groups and
 * are matched by tag, which is the level number.
 */
#include "screens/AchievementView.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ProgressBar.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"

namespace {
constexpr const char* kLayout = "chengjiu.csb";

eng::Node* childTagged(eng::Node* group, int tag) {
    return group ? group->getChildByTag(tag) : nullptr;
}
}  // namespace

void AchievementView::onEnter() {
    // In place of the base's scene-graph listener and tick.
    eng::TouchListener* listener = createTouchListener();
    listener_.registerWithPriority(listener, kTouchPriority);
    // Calls eng::Node directly, as onExit does, so the base view's own setup and teardown are both
    // skipped and stay in balance.
    eng::Node::onEnter();
}

void AchievementView::onExit() {
    listener_.unregister();
    eng::Node::onExit();
}

void AchievementView::onRun() {
    addGrayLayer();
    addLayout(kLayout, ALIGN_CENTER, SCALE_FIT);
    // The layout has to be in place by now, as these calls look up their nodes in it. Badge 1 is
    // selected to begin with, which also plays the selection sound on opening.
    changeNum();
    changeIcon();
    onClickAchievement(1);
}

void AchievementView::changeNum() {
    AchievementManager* manager = AchievementManager::getInstance();
    const int next = manager->getNextAchievementID();
    const int done = manager->getAchievementNum() - manager->getAchievementMaxNum();
    if (auto* bar = dynamic_cast<eng::ProgressBar*>(findUINode("progress")))
        bar->setPercent(static_cast<float>(done) / manager->getNextAchievementNum() * 100.0f);
    if (auto* start = dynamic_cast<eng::Sprite*>(findUINode("start"))) {
        start->setVisible(next > 1);
        if (next > 1)
            start->setTexture("jiangbei/xing" + std::to_string(next + 11) + ".png");
    }
    // Past the twelfth level this is the star numbered 25.
    if (auto* end = dynamic_cast<eng::Sprite*>(findUINode("end")))
        end->setTexture("jiangbei/xing" + std::to_string(next + 12) + ".png");
}

void AchievementView::changeIcon() {
    const int next = AchievementManager::getInstance()->getNextAchievementID();
    eng::Node* covers = findUINode("chengjiu_hui");
    if (!covers)
        return;
    for (eng::Node* cover : covers->getChildren()) {
        // The group and its covers share one name. With step 3 in progress the covers tagged 1 and
        // 2 are hidden and those from 3 up stay; at step 13 covers 1 to 12 are all gone.
        if (cover->getName() == "chengjiu_hui")
            cover->setVisible(cover->getTag() >= next);
    }
}

void AchievementView::onClickAchievement(int id) {
    LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
    eng::Node* ui = getUINode();
    if (!ui)
        return;
    // The glow of the previous selection goes first, so one badge glows at a time; the name set
    // below is what finds it here.
    ui->removeChildByName("select_par", true);

    if (eng::Node* badge = childTagged(findUINode("chengjiu"), id)) {
        eng::ParticleSystem* glow = eng::ParticleSystem::create("faguang.plist");
        glow->setName("select_par");
        glow->setScale(0.5f);
        // The glow belongs to the layout and not to the badge, so the squash does not distort it;
        // that is why the badge's place is converted.
        glow->setPosition(ui->convertToNodeSpace(badge->getWorldPosition()));
        ui->addChild(glow);
        LumoEffectManager::getInstance()->playToFlatToInit(badge, 1, 1);
    }
    // The cover gets the same squash so that it moves together with the badge beneath it.
    if (eng::Node* cover = childTagged(findUINode("chengjiu_hui"), id))
        LumoEffectManager::getInstance()->playToFlatToInit(cover, 1, 1);
}

bool AchievementView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Forgets the last hit, otherwise a tap on an empty spot would repeat it in onTouchEnded. The
    // same reset makes touches during closing do nothing, although they are still taken.
    setClickNode(nullptr);
    if (getIsClose())
        return true;
    const eng::Vec2 point = touch->getLocation();
    eng::Node* ui = getUINode();
    eng::Node* close = ui ? ui->getChildByName("close") : nullptr;
    if (getIsClickNode(close, point)) {
        setClickNode(close);
        return true;
    }
    if (eng::Node* badges = ui ? ui->getChildByName("chengjiu") : nullptr) {
        // The badges are tested and not the covers, so a level not yet reached can be selected
        // too.
        for (eng::Node* badge : badges->getChildren()) {
            if (getIsClickNode(badge, point)) {
                setClickNode(badge);
                break;
            }
        }
    }
    return true;
}

void AchievementView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (!clicked)
        return;
    if (clicked->getName() == "chengjiu") {
        onClickAchievement(clicked->getTag());
    } else if (clicked->getName() == "close") {
        LumoUiLayer::getInstance()->removeSUINode(this, ADD_UI_POP, nullptr);
    }
}
