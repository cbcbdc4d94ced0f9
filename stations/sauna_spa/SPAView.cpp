#include "stations/sauna_spa/SPAView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "screens/AchievementSocreView.h"
#include "stations/sauna_spa/SPAChuiJianView.h"
#include "stations/sauna_spa/SPAToolView.h"

namespace {
constexpr const char* kLogTag = "spa";
constexpr const char* kBed = "chuang";
constexpr const char* kTowel = "maojin";
constexpr const char* kShoulder = "jianbang";
constexpr const char* kStones = "shitou";
constexpr const char* kStone = "shitou";
constexpr const char* kTappedTowelPicture = "2/1/dh2.png";

eng::Node* firstChildNamed(eng::Node* group, const std::string& name) {
    if (!group)
        return nullptr;
    for (eng::Node* child : group->getChildren()) {
        if (child->getName() == name)
            return child;
    }
    return nullptr;
}
}  // namespace

void SPAView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio("2_bj.csb", ALIGN_CENTER, SCALE_COVER, 680, 1024);
    setUIBgNode(background);
    addChild(background);
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("2.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);
    // The painting service keeps the back it painted for the run: a new visit starts clean.
    LumoDrawManager::getInstance()->onClearDrawImage(kBackPicture);

    if (SPAToolView* bar = eng::createView<SPAToolView>()) {
        toolView_ = bar;
        addChild(bar);
    }

    for (const char* group : {"shui", kStones}) {
        if (eng::Node* node = getBedNode(group)) {
            for (eng::Node* child : node->getChildren())
                child->setOpacity(kAbsent);
        }
    }
    if (eng::Node* hints = getBedNode("tishi")) {
        for (eng::Node* hint : hints->getChildren())
            hint->setVisible(false);
    }
    if (eng::Node* towel = getBedNode(kTowel))
        towel->setOpacity(kAbsent);

    onEye();
    LumoButtonLayer::getInstance()->setNextVisible(false);
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kFirstStepDelay),
                               eng::CallFunc::create([this]() { changeStep(SPA_STEP_SHOWER); })}));
}

eng::Node* SPAView::getBedNode(const std::string& name) const {
    eng::Node* ui = getUINode();
    eng::Node* bed = ui ? ui->getChildByName(kBed) : nullptr;
    eng::Node* node = bed ? bed->getChildByName(name) : nullptr;
    if (!node)
        ENG_LOGW(kLogTag, "2.csb has no node %s/%s", kBed, name.c_str());
    return node;
}

bool SPAView::isEveryChildAbove(eng::Node* group, uint8_t opacity) {
    if (!group)
        return true;
    for (eng::Node* child : group->getChildren()) {
        if (child->getOpacity() <= opacity)
            return false;
    }
    return true;
}

bool SPAView::isEveryChildAt(eng::Node* group, uint8_t opacity) {
    if (!group)
        return true;
    for (eng::Node* child : group->getChildren()) {
        if (child->getOpacity() != opacity)
            return false;
    }
    return true;
}

bool SPAView::isNoChildAt(eng::Node* group, uint8_t opacity) {
    if (!group)
        return true;
    for (eng::Node* child : group->getChildren()) {
        if (child->getOpacity() == opacity)
            return false;
    }
    return true;
}

void SPAView::onEye() {
    eng::Node* girl = getBedNode("ren");
    girl = girl ? girl->getChildByName("ren") : nullptr;
    eng::Node* lid = girl ? girl->getChildByName("yanpi") : nullptr;
    eng::Node* eye = girl ? girl->getChildByName("yanjing") : nullptr;
    if (!lid || !eye) {
        ENG_LOGW(kLogTag, "2.csb has no eye to blink");
        return;
    }
    lid->setVisible(false);
    eng::WeakPtr<eng::Node> weakEye(eye);
    auto shut = [lid, weakEye](bool closed) {
        lid->setVisible(closed);
        if (eng::Node* open = weakEye.get())
            open->setVisible(!closed);
    };
    lid->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(kBlinkOpen), eng::CallFunc::create([shut]() { shut(true); }),
         eng::DelayTime::create(kBlinkClosed), eng::CallFunc::create([shut]() { shut(false); })})));
}

void SPAView::changeStep(SPA_STEP step) {
    if (step == step_)
        return;
    step_ = step;
    if (step == SPA_STEP_DONE) {
        LumoSoundManager::getInstance()->onPlayEffect("xiao.mp3");
        if (AchievementSocreView* award = eng::createView<AchievementSocreView>()) {
            award->addAchievementNum(kPoints);
            addChild(award);
        }
        LumoButtonLayer::getInstance()->setNextVisible(true);
        return;
    }
    if (SPAToolView* bar = getToolView())
        bar->changeStep(step);

    LumoHeadManager* head = LumoHeadManager::getInstance();
    switch (step) {
        case SPA_STEP_TAP_TOWEL:
            if (eng::Node* towel = getBedNode(kTowel))
                head->addClickHead(towel, HEAD_CENTER);
            break;
        case SPA_STEP_SWIPE_TOWEL:
            if (eng::Node* towel = getBedNode(kTowel)) {
                // The towel's place is in the bed's space, which zooms and moves with the bed.
                LumoEffectLayer* effects = LumoEffectLayer::getInstance();
                const eng::Vec2 from = effects->convertToNodeSpace(towel->getWorldPosition());
                head->addMoveHead(from, from + eng::Vec2(kSwipeHintLength, 0));
            }
            break;
        case SPA_STEP_TAP_SHOULDER:
            if (eng::Node* shoulder = getBedNode(kShoulder))
                head->addClickHead(shoulder, HEAD_CENTER);
            break;
        case SPA_STEP_TIMER:
            addBiaoAction();
            break;
        case SPA_STEP_STONES_OFF:
            if (eng::Node* stone = firstChildNamed(getBedNode(kStones), kStone))
                head->addClickHead(stone, HEAD_CENTER);
            break;
        default:
            break;
    }
}

void SPAView::onFangDa(bool big) {
    eng::Node* bed = getUINode() ? getUINode()->getChildByName(kBed) : nullptr;
    if (!bed)
        return;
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
             LumoSoundManager::getInstance()->onStopLoopEffect("biao.mp3");
             changeStep(SPA_STEP_STONES_OFF);
         }),
         eng::RemoveSelf::create()}));
}

bool SPAView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    const eng::Vec2 at = touch->getLocation();
    LumoHeadManager* head = LumoHeadManager::getInstance();
    switch (step_) {
        case SPA_STEP_TAP_TOWEL:
        case SPA_STEP_SWIPE_TOWEL: {
            eng::Node* towel = getBedNode(kTowel);
            // One slide at a time: a swipe while the towel slides off is not taken.
            if (towelSliding_ || !getIsClickNode(towel, at))
                return false;
            if (step_ == SPA_STEP_TAP_TOWEL) {
                head->removeClickHead();
            } else {
                head->removeMoveHead(MOVEHEAD_REMOVE);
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
            eng::Node* stones = getBedNode(kStones);
            if (!stones)
                return false;
            for (eng::Node* stone : stones->getChildren()) {
                if (stone->getOpacity() != kDone || !getIsClickNode(stone, at))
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
    if (step_ == SPA_STEP_TAP_TOWEL) {
        if (auto* picture = dynamic_cast<eng::Sprite*>(towel))
            picture->setTexture(kTappedTowelPicture);
        changeStep(SPA_STEP_MASSAGE);
    }
    if (step_ != SPA_STEP_SWIPE_TOWEL || towelSliding_ || at.x - swipeStart_.x < kSwipeDistance)
        return;
    towelSliding_ = true;
    towel->runAction(eng::Sequence::create(
        {eng::MoveBy::create(kSlideDuration, eng::Vec2(kSlideDistance, 0)),
         eng::CallFunc::create([this]() { changeStep(SPA_STEP_TAP_SHOULDER); })}));
}

void SPAView::onStoneReleased(eng::Node* stone) {
    stone->setOpacity(kTouched);
    stone->setLocalZOrder(kStoneOffZOrder);
    stone->runAction(
        eng::Spawn::create({eng::FadeTo::create(kStoneOffDuration, 0),
                            eng::MoveBy::create(kStoneOffDuration, eng::Vec2(0, -kStoneSink))}));
    if (isNoChildAt(getBedNode(kStones), kDone))
        changeStep(SPA_STEP_DONE);
}
