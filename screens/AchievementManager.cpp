/*
 * Keeps one running point total and derives everything else from it on demand: the step in
 * progress, its size and the total at which it began. An award stores the new total first and only
 * then stages what the player sees. The title bar registers itself while it is in the scene; with
 * no bar registered the points still count and the level-up pop-up still opens, and just the
 * sparkles and the bar's refresh are left out.
 */
#include "screens/AchievementManager.h"

#include <climits>
#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoLocalManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementOpenView.h"
#include "screens/AchievementTitleView.h"

AchievementManager* AchievementManager::getInstance() {
    static AchievementManager* instance = new AchievementManager();
    return instance;
}

AchievementManager::AchievementManager() {
    onInitAchievement();
}

AchievementTitleView* AchievementManager::getAchievementTitleView() const {
    return titleView_.get();
}

void AchievementManager::setAchievementTitleView(AchievementTitleView* view) {
    titleView_ = view;
}

void AchievementManager::clearAchievementTitleView(AchievementTitleView* view) {
    // A bar that entered later has taken over; its registration stays.
    if (titleView_.get() == view)
        titleView_.reset();
}

void AchievementManager::onInitAchievement() {
    static const struct {
        int num;
        int iconNum;
    } kSteps[] = {{40, 11},  {60, 7},  {80, 11}, {100, 11}, {120, 11}, {140, 11},
                  {160, 13}, {180, 1}, {200, 7}, {220, 8},  {240, 10}, {260, 17}};
    // Cleared first so a repeated call rebuilds the table instead of appending a second one. The
    // constructor's call is what lets stepFor rely on a table that is not empty.
    steps_.clear();
    int id = 1;
    for (const auto& step : kSteps)
        steps_.push_back({id++, step.num, "", step.iconNum});
    // Sentinel past the twelfth step: one billion points, never reached.
    steps_.push_back({id, 1000000000, "end", 0});
}

// Takes each completed step's size off the total until the rest fits inside a step. A total of 100
// loses 40, then 60, and the remaining 0 is below 80, so step 3 is in progress: reaching a size
// exactly completes the step. A negative total answers step 1.
const ACHIEVEMENT_TYPE& AchievementManager::stepFor(int total) const {
    long long rest = total;
    for (const ACHIEVEMENT_TYPE& step : steps_) {
        if (rest < step.num)
            return step;
        rest -= step.num;
    }
    // Past the sentinel too: stay on the last entry rather than answer a step of size 0.
    return steps_.back();
}

int AchievementManager::getAchievementMaxNum() const {
    const ACHIEVEMENT_TYPE& current = stepFor(achievementNum_);
    long long sum = 0;
    for (const ACHIEVEMENT_TYPE& step : steps_) {
        // stepFor answers a reference into steps_, so equal addresses mean the same entry. For a
        // total of 130 the sum stops before step 3 at 40 + 60 = 100, which leaves 30 points within
        // the step.
        if (&step == &current)
            break;
        sum += step.num;
    }
    return static_cast<int>(sum);
}

// The twelve real steps all have an empty name and some share an icon: an empty name with icon 7
// answers 2, although step 9 has that icon too.
int AchievementManager::getIsAchievenmentNode(const std::string& name, int iconNum) const {
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].name == name && steps_[i].iconNum == iconNum)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void AchievementManager::addAchievementNumSilently(int points) {
    // Saturates instead of wrapping round to a negative total.
    long long total = static_cast<long long>(achievementNum_) + points;
    if (total > INT_MAX)
        total = INT_MAX;
    if (total < INT_MIN)
        total = INT_MIN;
    // The write is handed no total, so the new one has to be in place before it.
    setAchievementNum(static_cast<int>(total));
    LumoLocalManager::getInstance()->onWriteLocal_Achievement();
}

void AchievementManager::addAchievementNum(int points, int burstX, int burstY, int badgeX,
                                           int badgeY) {
    // Read before the points go in; the reaction compares it with the step in progress afterwards
    // to see whether a level was completed.
    const int fromId = getNextAchievementID();
    addAchievementNumSilently(points);
    playAchievementReaction(fromId, burstX, burstY, badgeX, badgeY);
}

void AchievementManager::playAchievementReaction(int fromId, int burstX, int burstY, int badgeX,
                                                 int badgeY) {
    // One pop-up for the last level reached, however many steps one award completed.
    AchievementOpenView* open =
        getNextAchievementID() > fromId ? eng::createView<AchievementOpenView>() : nullptr;
    if (open) {
        LumoUiLayer::getInstance()->addChild(open);
        open->setVisible(false);
        eng::WeakPtr<AchievementOpenView> weakOpen(open);
        auto show = [weakOpen, badgeX, badgeY]() {
            AchievementOpenView* view = weakOpen.get();
            if (!view)
                return;
            view->setVisible(true);
            // The level is read when the pop-up appears, so points added during the delay count as
            // well. Going from step 1 to step 3 shows badge 2, the last one completed.
            view->setAchievementOpen(AchievementManager::getInstance()->getNextAchievementID() - 1,
                                     badgeX, badgeY);
        };
        open->runAction(eng::Sequence::create(
            {eng::DelayTime::create(kLevelUpDelay), eng::CallFunc::create(show)}));
    }

    AchievementTitleView* bar = getAchievementTitleView();
    if (!bar)
        return;
    if (burstX == 0 && burstY == 0) {
        bar->changeNum(false);
        return;
    }
    bar->changeNum(true);
    addSparkles(bar, burstX, burstY);
}

void AchievementManager::addSparkles(AchievementTitleView* bar, int burstX, int burstY) {
    LumoEffectLayer* layer = LumoEffectLayer::getInstance();
    const eng::Vec2 target = layer->convertToNodeSpace(bar->getProgressWorldPosition());
    const int width = static_cast<int>(eng::Engine::getInstance().getWindow().getSize().width);
    const float scale = LumoScreenManager::getScreenSmallScale680_1024();
    for (int i = 0; i < kSparkles; ++i) {
        // Drawn in this order: the place in the 200 x 100 box, then the x of the first leg.
        const int r1 = rand() % 200;
        const int r2 = rand() % 100;
        const int midX = width > 0 ? rand() % width : 0;
        const eng::Vec2 start = layer->convertToNodeSpace(
            eng::Vec2(static_cast<float>(burstX - 100 + r1), static_cast<float>(burstY - 50 + r2)));
        const eng::Vec2 mid(layer->convertToNodeSpace(eng::Vec2(static_cast<float>(midX), 0)).x,
                            (start.y + target.y) * 0.5f);

        eng::Sprite* sparkle = eng::Sprite::create("jiangbei/lizi.png");
        sparkle->setScale(scale);
        sparkle->setPosition(start);
        layer->addChild(sparkle);
        eng::Sprite* self = sparkle;
        // Sparkles start 0.1 s apart and fly for 0.2 s, so the tenth lands at 0.9 + 0.2 = 1.1 s,
        // before the level-up pop-up appears at 2.2 s.
        sparkle->runAction(eng::Sequence::create(
            {eng::DelayTime::create(i * 0.1f), eng::MoveTo::create(0.1f, mid),
             eng::MoveTo::create(0.1f, target), eng::CallFunc::create([self]() {
                 // Holds the sprite until the callback returns, since removeFromParent may drop
                 // the last other reference to it.
                 eng::RefPtr<eng::Sprite> keep(self);
                 LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
                 if (LumoEffectLayer* effects = LumoEffectLayer::getInstance())
                     effects->addParticle("baozha_xin.plist", self->getPosition());
                 self->removeFromParent();
             })}));
    }
}
