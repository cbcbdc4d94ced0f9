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
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/sauna_spa/SPAShiTouView.h"

namespace {
constexpr const char* kTools = "tool1";
constexpr const char* kTray = "tool2";
constexpr const char* kShower = "pentou";
constexpr const char* kTowel = "maojin";
constexpr const char* kScrub = "songzhi";
constexpr const char* kBigTowel = "damaojin";
constexpr const char* kHand = "shou";
constexpr const char* kStone = "shitou";
constexpr const char* kPatch = "shi";
constexpr const char* kRubSound = "shua.mp3";
constexpr const char* kShowerSound = "pentou.mp3";

// A tool, the step it works in, and its drag: the copy's picture, whether the bar item stays
// shown, whether the bed zooms, and the tip as fractions of the copy's size.
struct ToolRow {
    SPA_STEP step;
    const char* name;
    const char* picture;
    bool keepVisible;
    bool zoom;
    float tipX;
    float tipY;
};
// In the order the grab tries them.
constexpr ToolRow kToolRows[] = {
    {SPA_STEP_SHOWER, kShower, "2/1/dh4.png", false, true, -0.62f, 0.51f},
    {SPA_STEP_TOWEL_DRY, kTowel, "2/1/dh6.png", false, true, -0.3f, 0.5f},
    {SPA_STEP_TOWEL_CLEAN, kTowel, "2/1/dh6.png", false, true, -0.3f, 0.5f},
    {SPA_STEP_SCRUB, kScrub, "2/1/dh5.png", true, true, -0.68f, 0.57f},
    {SPA_STEP_BIG_TOWEL, kBigTowel, "2/1/dh1.png", false, false, -0.3f, 0.3f},
    {SPA_STEP_MASSAGE, kHand, "2/1/shou3.png", false, true, -0.3f, 0.3f},
    {SPA_STEP_STONES, kStone, "2/1/shitou3.png", false, true, -0.3f, 0.3f},
};

const ToolRow* findRow(const std::string& name) {
    for (const ToolRow& row : kToolRows) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

// The drip on a wet patch: a looping armature at the patch's centre.
void addDrip(eng::Node* patch) {
    DragonBonesView* drip = LumoDragonBonesManager::getActionNodeFromDragonBones(
        "dragonbone/shuidiliu/shuidiliu_ske.json", "dragonbone/shuidiliu/shuidiliu_tex.json",
        ALIGN_NONE, SCALE_NONE, -1);
    if (!drip)
        return;
    patch->addChild(drip);
    drip->setScale(SPAToolView::kDripScale);
    const eng::Size& size = patch->getContentSize();
    drip->setPosition(size.width / 2, size.height / 2);
}
}  // namespace

void SPAToolView::onRun() {
    eng::Node* ui = LumoReaderManager::getNodeFromStudio("2_ui.csb", ALIGN_BOTTOM_MIDDLE,
                                                         SCALE_WIDTH, 680, 1024);
    setUINode(ui);
    addChild(ui);
    if (eng::Node* tray = getGroup(kTray))
        tray->setVisible(false);
}

SPAView* SPAToolView::getSpa() const {
    return dynamic_cast<SPAView*>(getParent());
}

eng::Node* SPAToolView::getGroup(const char* name) const {
    eng::Node* tool = getToolNode();
    return tool ? tool->getChildByName(name) : nullptr;
}

void SPAToolView::highlight(const char* name) {
    eng::Node* tools = getGroup(kTools);
    eng::Node* item = tools ? tools->getChildByName(name) : nullptr;
    if (!item)
        return;
    item->setColor(eng::Color3B::WHITE);
    onForeverJumpTool(name, false);
    LumoEffectManager::getInstance()->addDressUpPar(item);
}

void SPAToolView::changeStep(SPA_STEP step) {
    onInitTool();
    eng::Node* tools = getGroup(kTools);
    eng::Node* tray = getGroup(kTray);
    if (!tools || !tray)
        return;
    for (eng::Node* item : tools->getChildren())
        item->setColor(eng::Color3B(kGreyTint, kGreyTint, kGreyTint));

    const char* lit = nullptr;
    switch (step) {
        case SPA_STEP_SHOWER:
            lit = kShower;
            break;
        case SPA_STEP_TOWEL_DRY:
        case SPA_STEP_TOWEL_CLEAN:
            lit = kTowel;
            break;
        case SPA_STEP_SCRUB:
            lit = kScrub;
            break;
        case SPA_STEP_BIG_TOWEL:
            lit = kBigTowel;
            break;
        case SPA_STEP_MASSAGE:
            lit = kHand;
            break;
        case SPA_STEP_TAP_SHOULDER:
            tools->setVisible(false);
            tray->setVisible(false);
            return;
        case SPA_STEP_STONES:
            tools->setVisible(false);
            tray->setVisible(true);
            if (SPAView* spa = getSpa()) {
                if (SPAShiTouView* picker = eng::createView<SPAShiTouView>())
                    spa->addSUINode(picker, ADD_UI_POP);
            }
            for (eng::Node* stone : tray->getChildren())
                stone->setOpacity(0);
            return;
        default:
            tray->setVisible(false);
            return;
    }
    tools->setVisible(true);
    tray->setVisible(false);
    highlight(lit);
}

void SPAToolView::onShitouAction() {
    eng::Node* tray = getGroup(kTray);
    if (!tray)
        return;
    eng::WeakPtr<eng::Node> weakTray(tray);
    tray->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(kSquashPause), eng::CallFunc::create([weakTray]() {
             eng::Node* stones = weakTray.get();
             if (!stones)
                 return;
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
    if (!spa || !item)
        return false;
    const ToolRow* row = nullptr;
    for (const ToolRow& candidate : kToolRows) {
        if (candidate.step == spa->getCurrentStep() && item->getName() == candidate.name) {
            row = &candidate;
            break;
        }
    }
    if (!row)
        return false;

    if (row->step == SPA_STEP_STONES) {
        if (eng::Node* tray = getGroup(kTray))
            tray->stopAllActions();
    }
    if (row->zoom)
        spa->onFangDa(true);
    setDropNode(item);
    onDropBegin(touch, row->picture, row->keepVisible, false);

    if (row->step == SPA_STEP_SHOWER) {
        eng::Sprite* copy = getDropingView();
        if (eng::ParticleSystem* spray =
                copy ? eng::ParticleSystem::create("pentou.plist") : nullptr) {
            spray->setRotation(kSprayRotation);
            const eng::Size& size = copy->getContentSize();
            spray->setPosition(size.width * 0.18f, size.height * 0.71f);
            copy->addChild(spray, -1);
        }
        LumoSoundManager::getInstance()->onPlayLoopEffect(kShowerSound);
    }
    if (row->step == SPA_STEP_SCRUB || row->step == SPA_STEP_TOWEL_CLEAN)
        LumoDrawManager::getInstance()->onDrawBegan(touch->getLocation());
    if (row->step == SPA_STEP_STONES) {
        if (eng::Node* hints = spa->getBedNode("tishi")) {
            for (eng::Node* hint : hints->getChildren()) {
                if (hint->getOpacity() != 0)
                    hint->setVisible(true);
            }
        }
    }
    return true;
}

eng::Vec2 SPAToolView::getTipPoint(const eng::Vec2& touchPoint) const {
    eng::Node* drop = getDropNode();
    eng::Sprite* copy = getDropingView();
    const ToolRow* row = drop ? findRow(drop->getName()) : nullptr;
    if (!copy || !row)
        return touchPoint;
    const eng::Size& size = copy->getContentSize();
    return eng::Vec2(touchPoint.x + size.width * row->tipX * copy->getScaleX(),
                     touchPoint.y + size.height * row->tipY * copy->getScaleY());
}

void SPAToolView::onToolDropMoved(eng::Touch* touch) {
    eng::Node* drop = getDropNode();
    eng::Sprite* copy = getDropingView();
    if (!drop || !copy || !copy->isVisible())
        return;
    const eng::Vec2 finger = touch->getLocation();
    const eng::Vec2 tip = getTipPoint(finger);
    const std::string& name = drop->getName();
    if (name == kShower)
        onShowerMoved(tip);
    else if (name == kTowel)
        onTowelMoved(tip);
    else if (name == kScrub)
        onScrubMoved(tip, finger);
    else if (name == kBigTowel)
        onBigTowelMoved(tip);
    else if (name == kHand)
        onHandMoved(tip);
    else if (name == kStone)
        onStoneMoved(tip);
    onDropMove(touch);
}

void SPAToolView::onShowerMoved(const eng::Vec2& tip) {
    SPAView* spa = getSpa();
    eng::Node* water = spa ? spa->getBedNode("shui") : nullptr;
    if (!water)
        return;
    for (eng::Node* child : water->getChildren()) {
        if (child->getOpacity() > SPAView::kAbsent || !getIsClickNode(child, tip))
            continue;
        child->setOpacity(SPAView::kPlaceholder);
        if (child->getName() == kPatch) {
            addDrip(child);
        } else {
            child->setScale(static_cast<float>(rand() % 3 + 5) / 10);
            child->runAction(eng::FadeTo::create(kFadeDuration, SPAView::kDone));
        }
    }
}

void SPAToolView::onTowelMoved(const eng::Vec2& tip) {
    SPAView* spa = getSpa();
    if (!spa)
        return;
    if (spa->getCurrentStep() == SPA_STEP_TOWEL_DRY) {
        if (eng::Node* water = spa->getBedNode("shui")) {
            for (eng::Node* child : water->getChildren()) {
                if (!getIsClickNode(child, tip))
                    continue;
                if (child->getName() != kPatch && child->getOpacity() == SPAView::kDone) {
                    child->setOpacity(SPAView::kTouched);
                    child->runAction(eng::FadeTo::create(kFadeDuration, SPAView::kAbsent));
                } else if (child->getName() == kPatch &&
                           child->getOpacity() == SPAView::kPlaceholder) {
                    child->setOpacity(SPAView::kAbsent);
                    child->removeAllChildren();
                }
            }
        }
    }
    eng::Node* back = spa->getBedNode("bei");
    if (spa->getCurrentStep() == SPA_STEP_TOWEL_CLEAN) {
        if (eng::Node* marks = spa->getBedNode("flag")) {
            for (eng::Node* mark : marks->getChildren()) {
                if (mark->getOpacity() != SPAView::kDone && getIsClickNode(mark, tip))
                    mark->setOpacity(SPAView::kDone);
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

void SPAToolView::onScrubMoved(const eng::Vec2& tip, const eng::Vec2& finger) {
    SPAView* spa = getSpa();
    if (!spa)
        return;
    eng::Node* back = spa->getBedNode("bei");
    LumoDrawManager::getInstance()->onDrawImage(dynamic_cast<eng::Sprite*>(back), tip,
                                                SPAView::kBackPicture, SPAView::kScrubPicture,
                                                DRAW_COPY, kPaintRadius, true);
    if (eng::Node* marks = spa->getBedNode("flag")) {
        for (eng::Node* mark : marks->getChildren()) {
            if (mark->getOpacity() == SPAView::kDone && getIsClickNode(mark, tip))
                mark->setOpacity(SPAView::kTouched);
        }
    }
    // The scrub's sound follows the finger, not the tip.
    if (getIsClickNode(back, finger))
        onPlayEffect(kRubSound);
}

void SPAToolView::onBigTowelMoved(const eng::Vec2& tip) {
    SPAView* spa = getSpa();
    eng::Node* towel = spa ? spa->getBedNode("maojin") : nullptr;
    if (!towel || towel->getOpacity() >= SPAView::kPlaceholder || !getIsClickNode(towel, tip))
        return;
    towel->setOpacity(SPAView::kDone);
    getDropingView()->setVisible(false);
    spa->changeStep(SPA_STEP_TAP_TOWEL);
}

void SPAToolView::onHandMoved(const eng::Vec2& tip) {
    SPAView* spa = getSpa();
    if (!spa || !getIsClickNode(spa->getBedNode("bei"), tip))
        return;
    spa->addAnMoAction();
    eng::Node* hand = getDropNode();
    hand->setOpacity(0);
    if (eng::Node* shadow = getYingZi(hand))
        shadow->setOpacity(0);
    getDropingView()->setVisible(false);
}

void SPAToolView::onStoneMoved(const eng::Vec2& tip) {
    SPAView* spa = getSpa();
    eng::Node* slots = spa ? spa->getBedNode("shitou") : nullptr;
    if (!slots)
        return;
    for (eng::Node* slot : slots->getChildren()) {
        if (slot->getOpacity() > SPAView::kAbsent || !getIsClickNode(slot, tip))
            continue;
        slot->setOpacity(SPAView::kDone);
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
                hint->setOpacity(0);
            }
        }
        return;
    }
}

void SPAToolView::onToolDropEnded(eng::Touch* touch) {
    eng::Node* drop = getDropNode();
    SPAView* spa = getSpa();
    if (!drop || !spa)
        return;
    const std::string& name = drop->getName();
    if (name == kShower) {
        LumoSoundManager::getInstance()->onStopLoopEffect(kShowerSound);
        if (SPAView::isEveryChildAbove(spa->getBedNode("shui"), SPAView::kAbsent))
            spa->changeStep(SPA_STEP_TOWEL_DRY);
    } else if (name == kTowel) {
        if (spa->getCurrentStep() == SPA_STEP_TOWEL_DRY &&
            SPAView::isNoChildAt(spa->getBedNode("shui"), SPAView::kDone))
            spa->changeStep(SPA_STEP_SCRUB);
        if (spa->getCurrentStep() == SPA_STEP_TOWEL_CLEAN &&
            SPAView::isEveryChildAt(spa->getBedNode("flag"), SPAView::kDone))
            spa->changeStep(SPA_STEP_BIG_TOWEL);
    } else if (name == kScrub) {
        if (SPAView::isNoChildAt(spa->getBedNode("flag"), SPAView::kDone))
            spa->changeStep(SPA_STEP_TOWEL_CLEAN);
        LumoDrawManager::getInstance()->onDrawEnd();
    } else if (name == kStone) {
        if (eng::Node* hints = spa->getBedNode("tishi")) {
            for (eng::Node* hint : hints->getChildren())
                hint->setVisible(false);
        }
        if (SPAView::isEveryChildAbove(spa->getBedNode("shitou"), SPAView::kAbsent))
            spa->changeStep(SPA_STEP_TIMER);
    }
    spa->onFangDa(false);
    onDropEnd(touch);
}
