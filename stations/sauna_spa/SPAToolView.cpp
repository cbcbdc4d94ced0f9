/*
 * Runs the drag of a spa tool from pick-up to release. onToolDropBegan lets a drag start only when
 * the tool table has a row for the touched node in the station's current step; each move then
 * works out the tool's tip and hands it to that tool's handler, which records progress as
 * opacities on the bed's nodes. The release reads those opacities back and moves the station on,
 * while the big towel and the hand act during the move itself. For the stones, changeStep also
 * opens the picker, whose last landing starts onShitouAction.
 */
#include "stations/sauna_spa/SPAToolView.h"

#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SPAShiTouView.h"

namespace {
constexpr const char* kTools = "tool1";
constexpr const char* kTray = "tool2";
constexpr const char* kShower = "pentou";
// This name serves twice: on the bar it is the small towel, but on the bed "maojin" is the node
// that the big towel, "damaojin", makes appear.
constexpr const char* kTowel = "maojin";
constexpr const char* kScrub = "songzhi";
constexpr const char* kBigTowel = "damaojin";
constexpr const char* kHand = "shou";
constexpr const char* kStone = "shitou";
// Among the children of the bed's "shui" this name tells the patches, which get a drip, from the
// drops, which fade in and out.
constexpr const char* kPatch = "shi";
constexpr const char* kRubSound = "shua.mp3";
constexpr const char* kShowerSound = "pentou.mp3";

// The drip on a wet patch: a looping armature at the patch's centre.
void addDrip(eng::Node* patch) {
    DragonBonesView* drip = LumoDragonBonesManager::getActionNodeFromDragonBones(
        "dragonbone/shuidiliu/shuidiliu_ske.json", "dragonbone/shuidiliu/shuidiliu_tex.json",
        ALIGN_NONE, SCALE_NONE, -1);
    // Without an armature the patch shows no drip but is wet all the same, because onShowerMoved
    // marks it before it calls this.
    if (!drip)
        return;
    // The patch's opacity only marks its state (wet is 2): the drip shows at its own.
    patch->setCascadeOpacityEnabled(false);
    patch->addChild(drip);
    drip->setScale(SPAToolView::kDripScale);
    const eng::Size& size = patch->getContentSize();
    drip->setPosition(size.width / 2, size.height / 2);
}
}  // namespace

// The tray stones are lit by nobody: they come with the picker.
SPAToolView::SPAToolView()
    : tools_(*this, "tool/tool1",
             {{kShower, {SPA_STEP_SHOWER}, "2/1/dh4.png", {-0.62f, 0.51f}},
              {kTowel, {SPA_STEP_TOWEL_DRY, SPA_STEP_TOWEL_CLEAN}, "2/1/dh6.png", {-0.3f, 0.5f}},
              {kScrub, {SPA_STEP_SCRUB}, "2/1/dh5.png", {-0.68f, 0.57f}},
              {kBigTowel, {SPA_STEP_BIG_TOWEL}, "2/1/dh1.png", {-0.3f, 0.3f}},
              {kHand, {SPA_STEP_MASSAGE}, "2/1/shou3.png", {-0.3f, 0.3f}},
              {kStone, {SPA_STEP_STONES}, "2/1/shitou3.png", {-0.3f, 0.3f}, ToolLight::None}}) {}

void SPAToolView::onRun() {
    addLayout("2_ui.csb", ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH);
    // The tray stays hidden until changeStep reaches the stones.
    if (eng::Node* tray = getGroup(kTray))
        tray->setVisible(false);
}

// Null when the parent is not the station, so callers test the result before they use it.
SPAView* SPAToolView::getSpa() const {
    return dynamic_cast<SPAView*>(getParent());
}

eng::Node* SPAToolView::getGroup(const char* name) const {
    return findUINode(std::string("tool/") + name);
}

void SPAToolView::changeStep(SPA_STEP step) {
    // Steps without a tool of their own leave every tool grey.
    const std::string lit = step == SPA_STEP_STONES ? std::string() : tools_.nameFor(step);
    tools_.light(lit);
    eng::Node* tools = getGroup(kTools);
    eng::Node* tray = getGroup(kTray);
    if (!tools || !tray)
        return;
    tray->setVisible(step == SPA_STEP_STONES);
    // A lit tool brings the tool group back and two steps hide it; the others leave it as it was.
    // The towel swipe (9) thus keeps the tools shown after the massage (8), and the timer (12)
    // finds them still hidden since the shoulder tapping (10).
    if (!lit.empty()) {
        tools->setVisible(true);
    } else if (step == SPA_STEP_TAP_SHOULDER || step == SPA_STEP_STONES) {
        tools->setVisible(false);
    }
    if (step != SPA_STEP_STONES)
        return;
    if (SPAView* spa = getSpa()) {
        if (SPAShiTouView* picker = eng::createView<SPAShiTouView>())
            spa->addSUINode(picker, ADD_UI_POP);
    }
    // The tray starts out empty: a stone here comes up to kDone when the picker's stone of the
    // same tag lands on it.
    for (eng::Node* stone : tray->getChildren())
        stone->setOpacity(0);
}

void SPAToolView::onShitouAction() {
    eng::Node* tray = getGroup(kTray);
    if (!tray)
        return;
    eng::WeakPtr<eng::Node> weakTray(tray);
    // The loop runs on the tray itself, so stopAllActions on the tray in onToolDropBegan is what
    // ends it.
    tray->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(kSquashPause), eng::CallFunc::create([weakTray]() {
             eng::Node* stones = weakTray.get();
             if (!stones)
                 return;
             // The tag lies between 1 and 6: a draw of 14 leaves 2 and picks tag 3. If no child
             // has that tag, the round passes without a squash.
             const int tag = rand() % kTrayTags + 1;
             for (eng::Node* stone : stones->getChildren()) {
                 if (stone->getTag() == tag)
                     LumoEffectManager::getInstance()->playToFlatToInit(stone, 1, 1);
             }
         })})));
}

bool SPAToolView::onToolDropBegan(eng::Touch* touch) {
    SPAView* spa = getSpa();
    eng::Node* item = getClickNode();
    // A node that is not the current step's tool finds no row, and the drag is refused before
    // anything has been changed.
    const ToolRow* row = spa ? tools_.find(spa->getCurrentStep(), item) : nullptr;
    if (!row)
        return false;
    const SPA_STEP step = spa->getCurrentStep();

    if (step == SPA_STEP_STONES) {
        if (eng::Node* tray = getGroup(kTray))
            tray->stopAllActions();
    }
    if (row->name != kBigTowel)
        spa->onFangDa(true);
    setDropNode(item);
    // Only the scrub stays on the bar while it is dragged.
    onDropBegin(touch, row->copyPicture, row->name == kScrub, false);

    if (step == SPA_STEP_SHOWER) {
        eng::Sprite* copy = getDropingView();
        // The spray is a child of the dragged copy and so moves with it. Its place is a fraction
        // of the copy's size: on a copy of 200 by 100 it sits at (36, 71).
        if (eng::ParticleSystem* spray =
                copy ? eng::ParticleSystem::create("pentou.plist") : nullptr) {
            spray->setRotation(kSprayRotation);
            const eng::Size& size = copy->getContentSize();
            spray->setPosition(size.width * 0.18f, size.height * 0.71f);
            copy->addChild(spray, -1);
        }
        // The loop has to be stopped explicitly: onToolDropEnded does it on a release,
        // onDropCancelled when the drag is broken off.
        LumoSoundManager::getInstance()->onPlayLoopEffect(kShowerSound);
    }
    if (step == SPA_STEP_SCRUB || step == SPA_STEP_TOWEL_CLEAN)
        LumoDrawManager::getInstance()->onDrawBegan(touch->getLocation());
    if (step == SPA_STEP_STONES) {
        if (eng::Node* hints = spa->getBedNode("tishi")) {
            // A hint at opacity 0 belongs to a slot that already holds a stone, so it stays
            // hidden.
            for (eng::Node* hint : hints->getChildren()) {
                if (hint->getOpacity() != 0)
                    hint->setVisible(true);
            }
        }
    }
    return true;
}

eng::Vec2 SPAToolView::getTipPoint(const eng::Vec2& touchPoint) const {
    SPAView* spa = getSpa();
    const ToolRow* row = spa ? tools_.dragged(spa->getCurrentStep()) : nullptr;
    return row ? ToolTable::tip(*row, touchPoint, getDropingView()) : touchPoint;
}

void SPAToolView::onToolDropMoved(eng::Touch* touch) {
    SPAView* spa = getSpa();
    eng::Node* drop = getDropNode();
    eng::Sprite* copy = getDropingView();
    // A hidden copy means that the big towel, the hand or a stone has already done its work in
    // this drag. The remaining moves then change nothing, so one drag lays at most one stone.
    if (!spa || !drop || !copy || !copy->isVisible())
        return;
    const eng::Vec2 finger = touch->getLocation();
    const eng::Vec2 tip = getTipPoint(finger);
    const std::string& name = drop->getName();
    if (name == kShower)
        onShowerMoved(spa, tip);
    else if (name == kTowel)
        onTowelMoved(spa, tip);
    else if (name == kScrub)
        onScrubMoved(spa, tip, finger);
    else if (name == kBigTowel)
        onBigTowelMoved(spa, tip);
    else if (name == kHand)
        onHandMoved(spa, tip);
    else if (name == kStone)
        onStoneMoved(spa, tip);
    onDropMove(touch);
}

void SPAToolView::onShowerMoved(SPAView* spa, const eng::Vec2& tip) {
    eng::Node* water = spa->getBedNode("shui");
    if (!water)
        return;
    for (eng::Node* child : water->getChildren()) {
        // Anything above kAbsent is wet already. The mark set below takes hold at once, so the
        // next move over the same node neither adds a second drip nor starts a second fade.
        if (child->getOpacity() > Marker::kAbsent || !getIsClickNode(child, tip))
            continue;
        child->setOpacity(Marker::kPlaceholder);
        if (child->getName() == kPatch) {
            addDrip(child);
        } else {
            // The scale is 0.5, 0.6 or 0.7: a draw of 7 gives 7 % 3 + 5 = 6, hence 0.6.
            child->setScale(static_cast<float>(rand() % 3 + 5) / 10);
            child->runAction(eng::FadeTo::create(kFadeDuration, Marker::kDone));
        }
    }
}

void SPAToolView::onTowelMoved(SPAView* spa, const eng::Vec2& tip) {
    const SPA_STEP step = spa->getCurrentStep();
    if (eng::Node* water = step == SPA_STEP_TOWEL_DRY ? spa->getBedNode("shui") : nullptr) {
        for (eng::Node* child : water->getChildren()) {
            if (!getIsClickNode(child, tip))
                continue;
            const bool patch = child->getName() == kPatch;
            // Only a drop that has fully faded in can be wiped. kTouched takes it out of this test
            // at once, so further strokes do not restart its fade-out and the release no longer
            // counts it.
            if (!patch && child->getOpacity() == Marker::kDone) {
                child->setOpacity(Marker::kTouched);
                child->runAction(eng::FadeTo::create(kFadeDuration, Marker::kAbsent));
            } else if (patch && child->getOpacity() == Marker::kPlaceholder) {
                child->setOpacity(Marker::kAbsent);
                // The drip is the patch's child and goes with this call.
                child->removeAllChildren();
            }
        }
    }
    eng::Node* back = spa->getBedNode("bei");
    if (step == SPA_STEP_TOWEL_CLEAN) {
        // The marks in "flag" measure the work, not the painted picture: the scrub takes them from
        // kDone to kTouched, and this step brings them back to kDone.
        if (eng::Node* marks = spa->getBedNode("flag")) {
            for (eng::Node* mark : marks->getChildren()) {
                if (mark->getOpacity() != Marker::kDone && getIsClickNode(mark, tip))
                    mark->setOpacity(Marker::kDone);
            }
        }
        // Base and brush are one file, but the service keeps them apart: the painted base in
        // one cache, the untouched brush in the other, so the back returns to its own look.
        LumoDrawManager::getInstance()->onDrawImage(dynamic_cast<eng::Sprite*>(back), tip,
                                                    SPAView::kBackPicture, SPAView::kBackPicture,
                                                    DRAW_CLEAR, kPaintRadius, true);
    }
    if (getIsClickNode(back, tip))
        onPlayEffect(kRubSound);
}

void SPAToolView::onScrubMoved(SPAView* spa, const eng::Vec2& tip, const eng::Vec2& finger) {
    eng::Node* back = spa->getBedNode("bei");
    LumoDrawManager::getInstance()->onDrawImage(dynamic_cast<eng::Sprite*>(back), tip,
                                                SPAView::kBackPicture, SPAView::kScrubPicture,
                                                DRAW_COPY, kPaintRadius, true);
    // Only a mark still at kDone changes here, and the release looks for any that are left;
    // painting the back without touching the marks does not finish the step.
    if (eng::Node* marks = spa->getBedNode("flag")) {
        for (eng::Node* mark : marks->getChildren()) {
            if (mark->getOpacity() == Marker::kDone && getIsClickNode(mark, tip))
                mark->setOpacity(Marker::kTouched);
        }
    }
    // The scrub's sound follows the finger, not the tip.
    if (getIsClickNode(back, finger))
        onPlayEffect(kRubSound);
}

void SPAToolView::onBigTowelMoved(SPAView* spa, const eng::Vec2& tip) {
    eng::Node* towel = spa->getBedNode("maojin");
    if (!towel || towel->getOpacity() >= Marker::kPlaceholder || !getIsClickNode(towel, tip))
        return;
    // The step changes in mid-drag. The release that follows has no branch for this tool and just
    // zooms back and ends the drag.
    towel->setOpacity(Marker::kDone);
    getDropingView()->setVisible(false);
    spa->changeStep(SPA_STEP_TAP_TOWEL);
}

void SPAToolView::onHandMoved(SPAView* spa, const eng::Vec2& tip) {
    if (!getIsClickNode(spa->getBedNode("bei"), tip))
        return;
    spa->addAnMoAction();
    eng::Node* hand = getDropNode();
    hand->setOpacity(0);
    if (eng::Node* shadow = getYingZi(hand))
        shadow->setOpacity(0);
    // Besides taking the hand from under the finger, this keeps the next move from starting the
    // massage a second time.
    getDropingView()->setVisible(false);
}

void SPAToolView::onStoneMoved(SPAView* spa, const eng::Vec2& tip) {
    eng::Node* slots = spa->getBedNode("shitou");
    if (!slots)
        return;
    // One stone, one slot: the first free one under the tip.
    for (eng::Node* slot : slots->getChildren()) {
        // Any stone fits any free slot: the dragged stone's tag is not compared, and only the
        // hints below are matched to the slot by tag.
        if (slot->getOpacity() > Marker::kAbsent || !getIsClickNode(slot, tip))
            continue;
        slot->setOpacity(Marker::kDone);
        LumoEffectManager* effects = LumoEffectManager::getInstance();
        effects->playToFlatToInit(slot, 1, 1);
        effects->addDressUpPar(slot);
        getDropingView()->setVisible(false);
        getDropNode()->setOpacity(0);
        if (eng::Node* hints = spa->getBedNode("tishi")) {
            for (eng::Node* hint : hints->getChildren()) {
                if (hint->getTag() != slot->getTag())
                    continue;
                hint->setVisible(false);
                // The opacity outlasts this drag: it is what onToolDropBegan checks when the next
                // stone is picked up, while the visible flag is switched with each drag.
                hint->setOpacity(0);
            }
        }
        return;
    }
}

void SPAToolView::onDropCancelled() {
    LumoSoundManager::getInstance()->onStopLoopEffect(kShowerSound);
}

void SPAToolView::onToolDropEnded(eng::Touch* touch) {
    eng::Node* drop = getDropNode();
    SPAView* spa = getSpa();
    if (!drop || !spa)
        return;
    const std::string& name = drop->getName();
    const Marker::Test done = Marker::opacityIs(Marker::kDone);
    if (name == kShower) {
        LumoSoundManager::getInstance()->onStopLoopEffect(kShowerSound);
        // One node still at kAbsent keeps the shower step going. Drops count from the moment they
        // are hit, even while they are fading in.
        if (Marker::everyChild(spa->getBedNode("shui"), Marker::opacityAbove(Marker::kAbsent)))
            spa->changeStep(SPA_STEP_TOWEL_DRY);
    } else if (name == kTowel) {
        // Patches rest at kPlaceholder or kAbsent and never reach kDone here, so this test is
        // decided by the drops alone.
        if (spa->getCurrentStep() == SPA_STEP_TOWEL_DRY &&
            !Marker::anyChild(spa->getBedNode("shui"), done))
            spa->changeStep(SPA_STEP_SCRUB);
        // The step is read afresh: when the test above has just moved on to the scrub, this one
        // cannot pass in the same release.
        if (spa->getCurrentStep() == SPA_STEP_TOWEL_CLEAN &&
            Marker::everyChild(spa->getBedNode("flag"), done))
            spa->changeStep(SPA_STEP_BIG_TOWEL);
    } else if (name == kScrub) {
        if (!Marker::anyChild(spa->getBedNode("flag"), done))
            spa->changeStep(SPA_STEP_TOWEL_CLEAN);
        LumoDrawManager::getInstance()->onDrawEnd();
    } else if (name == kStone) {
        // Hints are on show only while a stone is being dragged, whether or not it found a slot.
        if (eng::Node* hints = spa->getBedNode("tishi")) {
            for (eng::Node* hint : hints->getChildren())
                hint->setVisible(false);
        }
        // A stone released beside the slots leaves the step as it is: with five of six slots
        // filled, the stones go on.
        if (Marker::everyChild(spa->getBedNode("shitou"), Marker::opacityAbove(Marker::kAbsent)))
            spa->changeStep(SPA_STEP_TIMER);
    }
    spa->onFangDa(false);
    onDropEnd(touch);
}
