/*
 * Leads the spa treatment through its steps and owns the bed that the tool bar and the pop-ups
 * work on. Whoever completes a step calls changeStep, which enters it in the step table; the
 * table's hook then sets up the bar and starts what the step needs. Touches here serve only the
 * steps done without a tool: tapping and swiping the towel, tapping the shoulder and taking the
 * stones off. The massage and the timer go on by themselves when their animations end.
 */
#include "stations/sauna_spa/SPAView.h"

#include <optional>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/EyeBlink.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "screens/StationEnd.h"
#include "stations/sauna_spa/SPAChuiJianView.h"
#include "stations/sauna_spa/SPAToolView.h"

namespace {
constexpr const char* kTowel = "maojin";
constexpr const char* kShoulder = "jianbang";
constexpr const char* kStone = "shitou";
constexpr const char* kTappedTowelPicture = "2/1/dh2.png";
}  // namespace

// The tap hints are rows; the bar is set up by the station's own hook, as it does more than
// light a tool.
SPAView::SPAView()
    : steps_(
          *this,
          {{SPA_STEP_TAP_TOWEL, StepHint::Tap, {"chuang/maojin"}, std::nullopt},
           {SPA_STEP_TAP_SHOULDER, StepHint::Tap, {"chuang/jianbang"}, std::nullopt},
           {SPA_STEP_STONES_OFF, StepHint::Tap, {"chuang/shitou/shitou"}, std::nullopt}},
          [this](int step) { onEnterStep(static_cast<SPA_STEP>(step)); }, SPA_STEP_START) {}

void SPAView::onRun() {
    addLayout("2_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("2.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT);
    // The painting service keeps the back it painted for the run: a new visit starts clean.
    LumoDrawManager::getInstance()->onClearDrawImage(kBackPicture);

    if (SPAToolView* bar = eng::createView<SPAToolView>()) {
        toolView_ = bar;
        addChild(bar);
    }

    // Water and stone slots start at kAbsent, the state that the shower and the stone tool look
    // for.
    for (const char* group : {"shui", "shitou"}) {
        if (eng::Node* node = getBedNode(group)) {
            for (eng::Node* child : node->getChildren())
                child->setOpacity(Marker::kAbsent);
        }
    }
    if (eng::Node* hints = getBedNode("tishi")) {
        // Hidden by visibility and not by opacity, because the bar reads opacity 0 as a slot
        // already filled.
        for (eng::Node* hint : hints->getChildren())
            hint->setVisible(false);
    }
    if (eng::Node* towel = getBedNode(kTowel))
        towel->setOpacity(Marker::kAbsent);

    onEye();
    LumoButtonLayer::getInstance()->setNextVisible(false);
    runAfter(kFirstStepDelay, [this]() { changeStep(SPA_STEP_SHOWER); });
}

void SPAView::onEye() {
    EyeBlink::start(getBedNode("ren/ren/yanpi"), getBedNode("ren/ren/yanjing"));
}

// The one way to move on, used by the bar, the shoulder pop-up and the callbacks below. Calling
// onEnterStep directly would skip the table and its tap hints.
void SPAView::changeStep(SPA_STEP step) {
    steps_.enter(step);
}

void SPAView::onEnterStep(SPA_STEP step) {
    // The last step returns before the bar is touched, as the bar has no setup for it.
    if (step == SPA_STEP_DONE) {
        LumoSoundManager::getInstance()->onPlayEffect("xiao.mp3");
        StationEnd::show(this, StationEnd::kPoints);
        return;
    }
    if (SPAToolView* bar = getToolView())
        bar->changeStep(step);
    if (step == SPA_STEP_SWIPE_TOWEL) {
        if (eng::Node* towel = getBedNode(kTowel)) {
            // The towel's place is in the bed's space, which zooms and moves with the bed.
            LumoEffectLayer* effects = LumoEffectLayer::getInstance();
            const eng::Vec2 from = effects->convertToNodeSpace(towel->getWorldPosition());
            // The hint moves to the right, the same direction that onTowelReleased asks of the
            // swipe.
            LumoHeadManager::getInstance()->addMoveHead(from,
                                                        from + eng::Vec2(kSwipeHintLength, 0));
        }
    } else if (step == SPA_STEP_TIMER) {
        addBiaoAction();
    }
}

void SPAView::onFangDa(bool big) {
    eng::Node* bed = findUINode("chuang");
    if (!bed)
        return;
    // A quick release can come while the bed is still growing; without the stop both scalings
    // would work on it at once. The new one starts from the size reached.
    bed->stopAllActions();
    bed->runAction(eng::ScaleTo::create(kZoomDuration, big ? kZoomScale : 1.0f));
}

void SPAView::addAnMoAction() {
    eng::Node* ui = getUINode();
    if (!ui)
        return;
    eng::Node* massage = LumoReaderManager::getActionNodeFromStudio("2_anmo_animate.csb",
                                                                    ALIGN_NONE, SCALE_NONE, true);
    ui->addChild(massage);
    // The sequence runs on the animation's own node, so RemoveSelf has to come after the step
    // change.
    massage->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kMassageDuration),
         eng::CallFunc::create([this]() { changeStep(SPA_STEP_SWIPE_TOWEL); }),
         eng::RemoveSelf::create()}));
}

void SPAView::addBiaoAction() {
    eng::Node* ui = getUINode();
    if (!ui)
        return;
    LumoSoundManager::getInstance()->onPlayLoopEffect("biao.mp3");
    eng::Node* timer = LumoReaderManager::getActionNodeFromStudio("2_biao_animate.csb", ALIGN_NONE,
                                                                  SCALE_NONE, true);
    ui->addChild(timer);
    timer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kTimerDuration), eng::CallFunc::create([this]() {
             // The ticking is a loop and does not end with the picture, so it is stopped before
             // the next step starts.
             LumoSoundManager::getInstance()->onStopLoopEffect("biao.mp3");
             changeStep(SPA_STEP_STONES_OFF);
         }),
         eng::RemoveSelf::create()}));
}

bool SPAView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Cleared first, so that a release after a miss does not act on the node of an earlier touch.
    setClickNode(nullptr);
    const eng::Vec2 at = touch->getLocation();
    LumoHeadManager* head = LumoHeadManager::getInstance();
    switch (getCurrentStep()) {
        case SPA_STEP_TAP_TOWEL:
        case SPA_STEP_SWIPE_TOWEL: {
            eng::Node* towel = getBedNode(kTowel);
            // One slide at a time: a swipe while the towel slides off is not taken.
            if (towelSliding_ || !getIsClickNode(towel, at))
                return false;
            if (getCurrentStep() == SPA_STEP_TAP_TOWEL) {
                head->removeClickHead();
            } else {
                head->removeMoveHead(MOVEHEAD_REMOVE);
                // Kept for the release, which measures the swipe from here.
                swipeStart_ = at;
            }
            setClickNode(towel);
            return true;
        }
        case SPA_STEP_TAP_SHOULDER: {
            eng::Node* shoulder = getBedNode(kShoulder);
            if (!getIsClickNode(shoulder, at))
                return false;
            head->removeClickHead();
            setClickNode(shoulder);
            return true;
        }
        case SPA_STEP_STONES_OFF: {
            eng::Node* stones = getBedNode("shitou");
            if (!stones)
                return false;
            for (eng::Node* stone : stones->getChildren()) {
                // Only stones lying at kDone can be taken; one already released is at kTouched or
                // fading and is passed over.
                if (stone->getOpacity() != Marker::kDone || !getIsClickNode(stone, at))
                    continue;
                LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
                head->removeClickHead();
                setClickNode(stone);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// The node's name chooses the action, so the bed's nodes must keep the names "maojin", "jianbang"
// and "shitou". Where the finger lifts matters only for the towel.
void SPAView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* click = getClickNode();
    if (!click)
        return;
    const std::string& name = click->getName();
    if (name == kTowel) {
        onTowelReleased(touch->getLocation());
    } else if (name == kShoulder) {
        if (SPAChuiJianView* tapping = eng::createView<SPAChuiJianView>())
            addSUINode(tapping, ADD_UI_POP);
    } else if (name == kStone) {
        onStoneReleased(click);
    }
}

void SPAView::onTowelReleased(const eng::Vec2& at) {
    eng::Node* towel = getBedNode(kTowel);
    if (!towel)
        return;
    // The tap step accepts any release, however far the finger has moved.
    if (getCurrentStep() == SPA_STEP_TAP_TOWEL) {
        if (auto* picture = dynamic_cast<eng::Sprite*>(towel))
            picture->setTexture(kTappedTowelPicture);
        changeStep(SPA_STEP_MASSAGE);
    }
    // The step is read again: after a tap it is now the massage, so the same release does not
    // count as a swipe. Only the x distance matters, and a move to the left gives a negative value
    // and fails.
    if (getCurrentStep() != SPA_STEP_SWIPE_TOWEL || towelSliding_ ||
        at.x - swipeStart_.x < kSwipeDistance)
        return;
    // Set before the slide starts, since the step changes only at its end and a second swipe would
    // otherwise push the towel further and change the step twice.
    towelSliding_ = true;
    towel->runAction(eng::Sequence::create(
        {eng::MoveBy::create(kSlideDuration, eng::Vec2(kSlideDistance, 0)),
         eng::CallFunc::create([this]() { changeStep(SPA_STEP_TAP_SHOULDER); })}));
}

void SPAView::onStoneReleased(eng::Node* stone) {
    // Marked at once, before the fade, so that the check below no longer counts this stone and a
    // new touch cannot pick it.
    stone->setOpacity(Marker::kTouched);
    stone->setLocalZOrder(kStoneOffZOrder);
    stone->runAction(
        eng::Spawn::create({eng::FadeTo::create(kStoneOffDuration, 0),
                            eng::MoveBy::create(kStoneOffDuration, eng::Vec2(0, -kStoneSink))}));
    // With two stones left, the first release still finds one at kDone and the second finds none.
    // The station therefore finishes on the last release, while that stone is still fading.
    if (!Marker::anyChild(getBedNode("shitou"), Marker::opacityIs(Marker::kDone)))
        changeStep(SPA_STEP_DONE);
}
