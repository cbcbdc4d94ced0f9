/*
 * Fills in a board of reward days, pops in the flag of the newest open day and then starts the
 * reaction to that day's points. onRun loads the layout, and onInitFlag sets tiles and flags and
 * queues a sequence on the newest flag that ends in playReward. pendingDay_ ties that sequence to
 * onExit: it is set when the sequence is queued and cleared in playReaction, so leaving early
 * still gives the reaction, and leaving later does not repeat it.
 */
#include "screens/DailyView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "framework/loaders/LumoReaderManager.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementTitleView.h"
#include "screens/DailyManager.h"

namespace {
constexpr const char* kLayout = "daily/daily.csb";

// Matches name and tag together, because the flags share one name and only the tag tells the days
// apart. Null when no child fits.
eng::Node* firstChild(eng::Node* group, const std::string& name, int tag) {
    for (eng::Node* child : group->getChildren()) {
        if (child->getName() == name && child->getTag() == tag)
            return child;
    }
    return nullptr;
}

// A tile shows its day number, or the today mark in its place.
void showToday(eng::Node* tile, bool today) {
    if (eng::Node* day = tile->getChildByName("day"))
        day->setVisible(!today);
    if (eng::Node* mark = tile->getChildByName("today"))
        mark->setVisible(today);
}
}  // namespace

void DailyView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio(kLayout, ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);
    onInitFlag();
}

void DailyView::onInitFlag() {
    eng::Node* ui = getUINode();
    eng::Node* board = ui ? ui->getChildByName("daily") : nullptr;
    if (!board) {
        ENG_LOGW(eng::kAssetLogTag, "%s has no node daily", kLayout);
        return;
    }
    for (eng::Node* tile : board->getChildren()) {
        if (tile->getName() == "daily")
            showToday(tile, false);
    }
    DailyManager* daily = DailyManager::getInstance();
    for (const DAILY_TYPE& entry : daily->getDailyList()) {
        if (eng::Node* flag = firstChild(board, "flag", entry.id))
            flag->setVisible(entry.open);
    }

    // 0 ends the setup here: no tile gets the today mark and pendingDay_ stays 0, so onExit has
    // nothing to make up for.
    const int newest = daily->getNewestOpenDay();
    if (newest == 0)
        return;
    if (eng::Node* tile = firstChild(board, "daily", newest))
        showToday(tile, true);
    eng::Node* flag = firstChild(board, "flag", newest);
    if (!flag) {
        ENG_LOGW(eng::kAssetLogTag, "%s has no flag %d", kLayout, newest);
        return;
    }
    pendingDay_ = newest;
    // Scale and opacity hide the flag without touching its visibility, so the spawn below can
    // bring both back together.
    flag->setScale(0);
    flag->setOpacity(0);
    eng::Node* target = flag;
    // The flag waits 0.5 s, grows for 0.3 s and holds for 0.3 s, so playReward runs about 1.1 s
    // after this point.
    flag->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kFlagDelay),
         eng::Spawn::create(
             {eng::ScaleTo::create(kFlagPop, 1), eng::FadeTo::create(kFlagPop, 255)}),
         eng::DelayTime::create(kFlagHold),
         eng::CallFunc::create([this, target, newest]() { playReward(target, newest); })}));
}

void DailyView::playReward(eng::Node* flag, int day) {
    const eng::Vec2 world = flag->getWorldPosition();
    playReaction(day, static_cast<int>(world.x), static_cast<int>(world.y));
}

void DailyView::playReaction(int day, int burstX, int burstY) {
    // Cleared first, so that a later onExit does not play the reaction again.
    pendingDay_ = 0;
    // With a total of 120 that includes 20 for this day, the lookup below uses 100.
    AchievementManager* manager = AchievementManager::getInstance();
    // The points were added when the day opened; the step in progress before them decides
    // whether this award completed a level.
    const int before = manager->getNextAchievementIDFor(manager->getAchievementNum() -
                                                        DailyManager::getDailyPoints(day));
    manager->playAchievementReaction(before, burstX, burstY, 0, 0);
}

void DailyView::onExit() {
    // Closed before its sparkles: no sparkles, but the bar shows the day's points and a level
    // they reached still gets its pop-up.
    if (pendingDay_ != 0)
        playReaction(pendingDay_, 0, 0);
    LumoBaseView::onExit();
}

// Returns true wherever the touch lands; the click node alone records whether the press hit the
// close button.
bool DailyView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (!getIsClose()) {
        eng::Node* ui = getUINode();
        eng::Node* board = ui ? ui->getChildByName("daily") : nullptr;
        eng::Node* close = board ? board->getChildByName("close") : nullptr;
        if (getIsClickNode(close, touch->getLocation()))
            setClickNode(close);
    }
    return true;
}

void DailyView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (clicked && clicked->getName() == "close")
        removeFromParent();
}
