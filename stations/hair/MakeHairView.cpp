/*
 * Runs the hair salon from washing to styling. onRun resets the scene, adds the washing bar and
 * opens the picker after a delay; when the picker closes, addSelectHairAction flies the chosen
 * style to its icon. The first press of Next leads to addMake, which clears the wash, swaps the
 * bars and enters the cutting step. onEnterStep then passes steps to the styling bar and ends the
 * station at the last one. isStyleChosen_ and isMake guard this order, and the bars are held
 * through pointers that are checked before use.
 */
#include "stations/hair/MakeHairView.h"

#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "screens/StationEnd.h"
#include "stations/hair/MakeHairMakeTool1View.h"
#include "stations/hair/MakeHairMakeTool2View.h"
#include "stations/hair/MakeHairMakeTool3View.h"
#include "stations/hair/MakeHairMakeTool4View.h"
#include "stations/hair/MakeHairMakeTool5View.h"
#include "stations/hair/MakeHairMakeTool6View.h"
#include "stations/hair/MakeHairSelectView.h"
#include "stations/hair/MakeHairToolView.h"

namespace {
constexpr const char* kLogTag = "hair";
constexpr const char* kIcon = "icon";
constexpr const char* kStyles = "faxing";
constexpr const char* kFlightSound = "lizilingling.mp3";
const eng::Vec2 kFlightStart(340, 512);
}  // namespace

void MakeHairView::onRun() {
    addLayout("3_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("3.csb", ALIGN_CENTER, SCALE_FIT);
    if (MakeHairToolView* wash = eng::createView<MakeHairToolView>()) {
        washToolView = wash;
        addChild(wash);
    }
    LumoButtonLayer::getInstance()->setNextVisible(false);

    if (eng::Node* icon = findUINode(kIcon))
        icon->setVisible(false);
    if (eng::Node* path = findUINode(kCutPath))
        path->setVisible(false);
    // The frizz starts invisible but stays in place, so the dryer can hit it and raise its
    // opacity.
    if (eng::Node* frizz = findUINode(kFrizz))
        frizz->setOpacity(Marker::kAbsent);
    if (eng::Node* water = findUINode(kWater)) {
        for (eng::Node* drop : water->getChildren()) {
            drop->setOpacity(Marker::kAbsent);
            // The drop's own faint opacity must not hide the water animations it carries.
            drop->setCascadeOpacityEnabled(false);
        }
    }
    if (eng::Node* styles = findUINode(kStyles)) {
        for (eng::Node* style : styles->getChildren())
            style->setVisible(false);
    }
    if (eng::Node* foam = findUINode(kFoam)) {
        for (eng::Node* piece : foam->getChildren())
            piece->setOpacity(Marker::kAbsent);
    }
    // A valid style is in place before the picker opens, so code asking for it early gets style 1.
    LumoData::getInstance()->setDressTouFa(1);
    runAfter(kPickerDelay, [this]() { onOpenPicker(); });
}

// Leaving in mid-flight would skip the callback that stops the flight sound, and a loop does not
// end by itself, so both loops are stopped here.
void MakeHairView::onExit() {
    LumoSoundManager::getInstance()->onStopLoopEffect(kFlightSound);
    LumoSoundManager::getInstance()->onStopLoopEffect(MakeHairMakeToolView::kCutSound);
    LumoBaseView::onExit();
}

void MakeHairView::onOpenPicker() {
    if (MakeHairSelectView* picker = eng::createView<MakeHairSelectView>())
        addSUINode(picker, ADD_UI_POP);
}

void MakeHairView::addSelectHairAction() {
    // Set before the early return below, so a layout without the icon does not keep addMake from
    // starting.
    isStyleChosen_ = true;
    eng::Node* ui = getUINode();
    eng::Node* icon = findUINode(kIcon);
    if (!ui || !icon)
        return;
    // Style 3 gives 3/3/faxing_ui3.png for the icon and 3/3/toufa3.png for the flying picture.
    const std::string number = std::to_string(getChosenStyle());
    if (auto* slot = dynamic_cast<eng::Sprite*>(findUINode("icon/toufa")))
        slot->setTexture("3/3/faxing_ui" + number + ".png");

    eng::Sprite* flying = eng::Sprite::create("3/3/toufa" + number + ".png");
    ui->addChild(flying);
    flying->setPosition(kFlightStart);
    // RotateTo aims at absolute angles, so each turn ends by setting 360 back to 0, which looks
    // the same and lets the next turn start like the first. The spin has no end of its own; it
    // stops when the flight removes the node.
    flying->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::RotateTo::create(kSpinHalf, 180), eng::RotateTo::create(kSpinHalf, 360),
         eng::CallFunc::create([flying]() { flying->setRotation(0); })})));
    LumoSoundManager::getInstance()->onPlayLoopEffect(kFlightSound);
    // The icon, hidden since onRun, appears at the moment of landing. RemoveSelf comes last
    // because the callback is part of the same node's sequence.
    flying->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kFlightDuration, icon->getPosition()), eng::CallFunc::create([icon]() {
             LumoSoundManager::getInstance()->onStopLoopEffect(kFlightSound);
             icon->setVisible(true);
         }),
         eng::RemoveSelf::create()}));

    // A node of its own on the same path and timing, so it keeps up with the picture without
    // spinning along with it.
    eng::ParticleSystem* trail = eng::ParticleSystem::create("gensui.plist");
    ui->addChild(trail);
    trail->setPosition(kFlightStart);
    trail->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kFlightDuration, icon->getPosition()), eng::RemoveSelf::create()}));

    // Washing may have been finished while the picker was open.
    MakeHairToolView* wash = washToolView.get();
    if (wash && wash->getIsAllToolsUsed() && !isMake)
        LumoButtonLayer::getInstance()->setNextVisible(true);
}

// Shared by the shower and addMake. The piece must be resting at its home when this is called,
// because home is read from its current position.
void MakeHairView::onRinseFoam(eng::Node* piece) {
    if (piece->getName() == kFoam)
        piece->removeAllChildren();
    const eng::Vec2 home = piece->getPosition();
    piece->setOpacity(Marker::kTouched);
    piece->stopAllActions();
    // The piece fades and sinks together, waits out the rest of kFoamReturn and is then put back
    // unseen, so the shampoo can raise it again in the right place. kFoamReturn must not be
    // shorter than kFadeDuration, or the delay would be negative.
    piece->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::FadeTo::create(kFadeDuration, Marker::kAbsent),
                             eng::MoveTo::create(kFadeDuration, home - eng::Vec2(0, kFoamDrop))}),
         eng::DelayTime::create(kFoamReturn - kFadeDuration), eng::Place::create(home)}));
}

// Works once, and only after a style has been chosen; any other call changes nothing.
void MakeHairView::addMake() {
    if (isMake || !isStyleChosen_)
        return;
    isMake = true;

    if (eng::Node* foam = findUINode(kFoam)) {
        for (eng::Node* piece : foam->getChildren()) {
            // Foam that is up gets the full rinse. Other pieces only lose the bubbles they may
            // still carry.
            if (piece->getOpacity() == Marker::kDone)
                onRinseFoam(piece);
            else if (piece->getName() == kFoam)
                piece->removeAllChildren();
        }
    }
    if (eng::Node* water = findUINode(kWater)) {
        for (eng::Node* drop : water->getChildren()) {
            // The wet hair shows its water through child nodes, so removing them is enough and no
            // fade is needed.
            if (drop->getName() == kWetHair) {
                drop->removeAllChildren();
                continue;
            }
            // A drop still fading in counts as wet: stopped first, so it cannot end up wet.
            if (drop->getOpacity() <= Marker::kAbsent)
                continue;
            drop->stopAllActions();
            drop->setOpacity(Marker::kTouched);
            drop->runAction(eng::FadeTo::create(kFadeDuration, Marker::kAbsent));
        }
    }
    if (eng::Node* frizz = findUINode(kFrizz))
        frizz->setVisible(false);
    LumoButtonLayer::getInstance()->setNextVisible(false);

    const float width = eng::Engine::getInstance().getWindow().getSize().width;
    // Both bars move by one window width in the same time: at a width of 640 the old one goes from
    // 0 to -640 while the new one comes from 640 to 0.
    if (MakeHairToolView* wash = washToolView.get())
        wash->runAction(eng::MoveTo::create(kBarSlide, eng::Vec2(-width, 0)));
    if (MakeHairMakeToolView* bar = createStyleBar(getChosenStyle())) {
        makeToolView = bar;
        addChild(bar);
        bar->setPosition(width, 0);
        bar->runAction(eng::MoveTo::create(kBarSlide, eng::Vec2(0, 0)));
    }
    // Comes after makeToolView is set, because onEnterStep passes the step to that bar.
    changeStep(MAKE_HAIR_CUT);
}

MakeHairMakeToolView* MakeHairView::createStyleBar(int style) {
    switch (style) {
        case 2:
            return eng::createView<MakeHairMakeTool2View>();
        case 3:
            return eng::createView<MakeHairMakeTool3View>();
        case 4:
            return eng::createView<MakeHairMakeTool4View>();
        case 5:
            return eng::createView<MakeHairMakeTool5View>();
        case 6:
            return eng::createView<MakeHairMakeTool6View>();
        // Style 1 and any unknown number share this bar, in line with the fallback in
        // getChosenStyle.
        default:
            return eng::createView<MakeHairMakeTool1View>();
    }
}

// The first press starts the styling and returns false. It returns true only once styling is under
// way; without a chosen style, addMake does nothing and the answer stays false.
bool MakeHairView::onNextPressed() {
    if (isMake)
        return true;
    addMake();
    return false;
}

void MakeHairView::changeStep(MAKE_HAIR_STEP step) {
    steps_.enter(step);
}

void MakeHairView::onEnterStep(MAKE_HAIR_STEP step) {
    // The bar hears of each step first, including MAKE_HAIR_DONE, before the closing effect and
    // the end screen.
    if (MakeHairMakeToolView* bar = makeToolView.get())
        bar->changeStep(step);
    if (step != MAKE_HAIR_DONE)
        return;
    if (eng::Node* ui = getUINode())
        LumoEffectManager::getInstance()->addDressUpPar(ui);
    StationEnd::show(this, StationEnd::kPoints);
}

void MakeHairView::onFangDa(bool zoom) {
    for (const char* name : {kGirl, kStyles}) {
        eng::Node* node = findUINode(name);
        if (!node)
            continue;
        // Stops a zoom still running, so that zooming in and out in quick succession do not pull
        // against each other. Other actions on these two nodes stop as well.
        node->stopAllActions();
        node->runAction(eng::ScaleTo::create(kZoomDuration, zoom ? kZoomScale : 1.0f));
    }
}

// Once a styling bar exists, its own style counts, so a later change in LumoData does not switch
// the hair being worked on.
eng::Node* MakeHairView::getTouFa() {
    MakeHairMakeToolView* bar = makeToolView.get();
    return getTouFa(bar ? bar->getStyle() : getChosenStyle());
}

// The path for style 3 is faxing/toufa3; findUINode looks it up in the layout.
eng::Node* MakeHairView::getTouFa(int style) {
    return findUINode(std::string(kStyles) + "/toufa" + std::to_string(style));
}

// Keeps the number within 1 to kStyleCount, since it goes into file names and node paths: a stored
// 0 is logged and becomes 1. LumoData itself is left unchanged.
int MakeHairView::getChosenStyle() {
    const int style = LumoData::getInstance()->getDressTouFa();
    if (style >= 1 && style <= kStyleCount)
        return style;
    ENG_LOGW(kLogTag, "hairstyle %d is none of the six: style 1 instead", style);
    return 1;
}
