/*
 * Presents the finished girl and grades her outfit. Running the screen places the saved face and
 * the dressed parts, starts an endless sprinkle of particles and schedules the promotion panel and
 * the grading. The grading flickers through random grades under a looping sound, then computes the
 * real score and leaves its grade pulsing. Meanwhile the figure can be dragged about, and a tap
 * mirrors it. The looping sound is stopped by the last grading step or on exit, whichever comes
 * first.
 */
#include "stations/makeover/ShowView.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "platform/promo/CaiNiXiHuanView.h"
#include "screens/AchievementManager.h"

namespace {
// Names both the group node and the grade pictures inside it; showGrade relies on this to tell
// them from the group's other children.
constexpr const char* kGroup = "pingfen";
constexpr const char* kLoopSound = "defen.mp3";

// The parts that count towards the score, in the order their random numbers are drawn.
struct ScoredPart {
    int (LumoData::*getter)() const;
    const char* name;
};
const ScoredPart kScored[] = {
    {&LumoData::getDressErHuan, "icon_dressup_girl_erhuan"},
    {&LumoData::getDressLianYiQun, "icon_dressup_girl_lianyiqun"},
    {&LumoData::getDressShouChi, "icon_dressup_girl_shouchi"},
    {&LumoData::getDressTouShi, "icon_dressup_girl_toushi"},
    {&LumoData::getDressXieZi, "icon_dressup_girl_xiezi"},
    {&LumoData::getDressYanShi, "icon_dressup_girl_yanshi"},
};
}  // namespace

void ShowView::onRun() {
    addLayout("6_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("6.csb", ALIGN_CENTER, SCALE_FIT);
    addSaveFace();
    // Only a flight reads this point, and no builder here gets an icon.
    const eng::Vec2 none;
    addTouShi(false, nullptr, none);
    addErHuan(false, nullptr, none);
    addXiangLian(false, nullptr, none);
    addLianYiQun(false, nullptr, none);
    addTouFa(false, nullptr, none);
    addXieZi(false, nullptr, none);
    addShouChi(false, nullptr, none);
    addWaZi(false, nullptr, none);
    addYanShi(false, nullptr, none);

    runAfter(kPanelDelay, [] { CaiNiXiHuanView::openOnUiLayer(); });
    // The call stands before the delay, so the first particles appear without waiting for an
    // interval.
    runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::CallFunc::create([this] { addParticle(); }),
                               eng::DelayTime::create(kParticleInterval)})));
    LumoSoundManager::getInstance()->onPlayEffect("hecai.mp3");
    // Hidden until addPingFenAction shows it after the grading delay.
    if (eng::Node* group = findUINode(kGroup))
        group->setVisible(false);
    runAfter(kGradeDelay, [this] { addPingFenAction(); });
}

void ShowView::addParticle() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    const int width = static_cast<int>(window.width);
    const int height = static_cast<int>(window.height);
    // A window without width or height would make the remainders below divide by zero.
    if (width <= 0 || height <= 0)
        return;
    // Drawn in this order: x, y, then which of the two systems.
    const int x = std::rand() % width;
    const int y = std::rand() % height;
    // Gives 1 or 2, and so "zhanshi1.plist" or "zhanshi2.plist".
    const int k = std::rand() % 2 + 1;
    LumoEffectLayer::getInstance()->addParticle(
        "zhanshi" + std::to_string(k) + ".plist",
        eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
}

void ShowView::addPingFenAction() {
    eng::Node* group = findUINode(kGroup);
    if (!group)
        return;
    if (eng::Node* rays = findNode(group, "guang")) {
        // Two half turns of 2 s each; the reset to 0 makes the next round start like the first.
        rays->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::RotateTo::create(2, 180), eng::RotateTo::create(2, 360),
                                   eng::CallFunc::create([rays] { rays->setRotation(0); })})));
    }
    group->setVisible(true);
    // One sequence for the flickers and the final grade, so the grade is always the last change.
    std::vector<eng::FiniteTimeAction*> steps;
    // Each round waits first and then shows a random grade from 1 to 4, so the last flicker is
    // replaced by the final grade at once.
    for (int i = 0; i < kFlickers; ++i) {
        steps.push_back(eng::DelayTime::create(kFlickerInterval));
        steps.push_back(eng::CallFunc::create([this] { showGrade(std::rand() % 4 + 1, false); }));
    }
    steps.push_back(eng::CallFunc::create([this] {
        LumoSoundManager::getInstance()->onStopLoopEffect(kLoopSound);
        addPingFen();
    }));
    // Starts with the flickers; the final step above stops it just before the real grade appears.
    LumoSoundManager::getInstance()->onPlayLoopEffect(kLoopSound);
    group->runAction(eng::Sequence::create(steps));
}

// Each worn part adds a random 1 to 9 plus twice the result of its achievement check: a draw of 5
// and a result of 1 add 7. A part numbered below 1 adds nothing and draws no random number. With
// nothing worn the score is 0, which gives grade 1.
void ShowView::addPingFen() {
    LumoData* data = LumoData::getInstance();
    const AchievementManager* achievements = AchievementManager::getInstance();
    int score = 0;
    for (const ScoredPart& part : kScored) {
        const int n = (data->*part.getter)();
        if (n < 1)
            continue;
        score += std::rand() % 9 + 1 + 2 * achievements->getIsAchievenmentNode(part.name, n);
    }
    eng::Node* shown = showGrade(gradeForScore(score), true);
    if (!shown)
        return;
    // Only the final grade pulses, between 1.1 and 0.9 of full size, half a second each way.
    shown->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 0.9f)})));
}

// The upper bounds are inclusive: 40 gives 1, 41 and 60 give 2, 61 and 80 give 3, 81 gives 4.
int ShowView::gradeForScore(int score) {
    if (score <= 40)
        return 1;
    if (score <= 60)
        return 2;
    if (score <= 80)
        return 3;
    return 4;
}

// Hides the grade pictures and shows those whose tag matches. Several may share a tag: with
// lastOnly just the last one stays visible, otherwise all of them do. Returns the last match, or
// null if there is none.
eng::Node* ShowView::showGrade(int tag, bool lastOnly) {
    eng::Node* group = findUINodeOrNull(kGroup);
    if (!group)
        return nullptr;
    eng::Node* last = nullptr;
    for (eng::Node* child : group->getChildren()) {
        if (child->getName() != kGroup)
            continue;
        child->setVisible(false);
        if (child->getTag() == tag) {
            if (lastOnly && last)
                last->setVisible(false);
            child->setVisible(true);
            last = child;
        }
    }
    return last;
}

// Only a touch on the girl is accepted. The starting point is kept apart from the last point: the
// first tells a tap from a drag, the second feeds the movement steps.
bool ShowView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    touchBegan_ = touch->getLocation();
    touchLast_ = touchBegan_;
    eng::Node* girl = findUINodeOrNull("girl");
    if (!getIsClickNode(girl, touchBegan_))
        return false;
    setClickNode(girl);
    return true;
}

void ShowView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* girl = getClickNode();
    if (!girl || girl->getName() != "girl" || !girl->getParent())
        return;
    const eng::Vec2 location = touch->getLocation();
    eng::Node* parent = girl->getParent();
    // Both points are converted before subtracting, so the figure keeps up with the finger under a
    // scaled parent: at a parent scale of 2, a finger movement of 10 moves her by 5 of the
    // parent's units.
    const eng::Vec2 delta =
        parent->convertToNodeSpace(location) - parent->convertToNodeSpace(touchLast_);
    girl->setPosition(girl->getPosition() + delta);
    touchLast_ = location;
}

void ShowView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* girl = getClickNode();
    if (!girl || girl->getName() != "girl")
        return;
    const eng::Vec2 location = touch->getLocation();
    const int dx = static_cast<int>(location.x - touchBegan_.x);
    const int dy = static_cast<int>(location.y - touchBegan_.y);
    // Only the distance between start and end counts, on each axis separately, so a drag that
    // returns to its start also mirrors her. Negating the scale keeps its size, and the next tap
    // turns her back.
    if (dx >= -kTapSlack && dx <= kTapSlack && dy >= -kTapSlack && dy <= kTapSlack)
        girl->setScaleX(-girl->getScaleX());
}

void ShowView::onExit() {
    // The screen can be left during the flickers, before the step that stops the loop has run.
    LumoSoundManager::getInstance()->onStopLoopEffect(kLoopSound);
    SaveFaceView::onExit();
}
