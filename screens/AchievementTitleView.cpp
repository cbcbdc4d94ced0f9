/*
 * Shows the manager's total as points within the current step and holds no points itself, so each
 * changeNum call reads them afresh. Entering the scene makes this bar the target of award
 * reactions, and leaving it gives that role up. The animated fill is a tagged action on the
 * progress bar, which lets a later refresh replace one still running.
 */
#include "screens/AchievementTitleView.h"

#include <memory>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/ProgressBar.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementView.h"

namespace {
constexpr const char* kLayout = "chengjiu_title.csb";

std::string starPicture(int number) {
    return "jiangbei/xing" + std::to_string(number) + ".png";
}
}  // namespace

void AchievementTitleView::onEnter() {
    AchievementManager::getInstance()->setAchievementTitleView(this);
    LumoBaseView::onEnter();
}

void AchievementTitleView::onExit() {
    AchievementManager::getInstance()->clearAchievementTitleView(this);
    LumoBaseView::onExit();
}

void AchievementTitleView::onRun() {
    addLayout(kLayout, ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH);
    changeNum(false);
}

eng::Vec2 AchievementTitleView::getProgressWorldPosition() const {
    if (eng::Node* progress = findUINode("title/progress"))
        return progress->getWorldPosition();
    return getWorldPosition();
}

void AchievementTitleView::changeNum(bool animate) {
    AchievementManager* manager = AchievementManager::getInstance();
    const int done = manager->getAchievementNum() - manager->getAchievementMaxNum();
    const int size = manager->getNextAchievementNum();
    const int next = manager->getNextAchievementID();

    if (auto* num = dynamic_cast<eng::BitmapLabel*>(findUINode("title/num")))
        num->setString(std::to_string(done) + "/" + std::to_string(size));

    // A total of 130 is 30 points into step 3 of 80, so the text reads 30/80 and the fill is 37.5.
    // The size is never 0, because stepFor always answers an entry of the table.
    const float percent = static_cast<float>(done) / static_cast<float>(size) * 100.0f;
    if (auto* bar = dynamic_cast<eng::ProgressBar*>(findUINode("title/progress"))) {
        // A refresh still running would add its remaining distance on top of this one.
        bar->stopActionByTag(kRefreshActionTag);
        if (!animate) {
            bar->setPercent(percent);
        } else {
            LumoSoundManager::getInstance()->onPlayEffect("guzhang.mp3");
            const float current = bar->getPercent();
            // Below the current fill the bar runs past 100 and starts again from 0.
            const float distance =
                percent > current ? percent - current : percent + (100.0f - current);
            const float step = distance / kTicks;
            eng::ProgressBar* target = bar;
            eng::Action* refresh = eng::Repeat::create(
                eng::Sequence::create(
                    {eng::DelayTime::create(kTickInterval), eng::CallFunc::create([target, step]() {
                         const float value = target->getPercent() + step;
                         // The overshoot of the wrapping tick is dropped.
                         target->setPercent(value > 100.0f ? 0.0f : value);
                     })}),
                kTicks);
            refresh->setTag(kRefreshActionTag);
            bar->runAction(refresh);
        }
    }

    if (auto* start = dynamic_cast<eng::Sprite*>(findUINode("title/start"))) {
        // The star that ends one step begins the next: step 2 ends with picture 14 and step 3
        // starts with it. Step 1 has no star before it, and step 13, the sentinel, has none after
        // it.
        start->setVisible(next > 1);
        if (next > 1)
            start->setTexture(starPicture(next + 11));
    }
    if (auto* end = dynamic_cast<eng::Sprite*>(findUINode("title/end"))) {
        end->setVisible(next < 13);
        if (next < 13)
            end->setTexture(starPicture(next + 12));
    }
}

bool AchievementTitleView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* ui = getUINode();
    eng::Node* title = ui ? ui->getChildByName("title") : nullptr;
    if (!title)
        return false;
    // Claims the touch only over a piece of the bar, so touches beside it stay available to
    // whatever lies below.
    for (eng::Node* child : title->getChildren()) {
        if (getIsClickNode(child, touch->getLocation()))
            return true;
    }
    return false;
}

void AchievementTitleView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    LumoUiLayer* layer = LumoUiLayer::getInstance();
    // Added under ADD_UI_POP, the same kind AchievementView passes when it removes itself.
    layer->addSUINode(eng::createView<AchievementView>(), ADD_UI_POP);
}
