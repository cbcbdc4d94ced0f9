/*
 * Turns taps on the pop-up's stones into flights to the tool bar's tray. A touch on a waiting
 * stone records it in pressed_ under the touch's id, the release of that id takes the entry out
 * and starts the flight, and each landing runs onDecodeEnd, which ends the pop-up once no stone is
 * left. A stone's opacity is its state, so kGone has to be written before onDecodeEnd is called.
 */
#include "stations/sauna_spa/SPAShiTouView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SPAToolView.h"
#include "stations/sauna_spa/SPAView.h"

namespace {
constexpr const char* kStone = "shitou";
}  // namespace

void SPAShiTouView::onRun() {
    addLayout("2_shitou.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT);
}

bool SPAShiTouView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // A repeated id starts a new touch, and a finger whose release this view missed is up: their
    // stones wait again rather than stay picked for good.
    putBack(touch->getId());
    // The iterator steps forward before putBack erases the entry it stood on; otherwise the loop
    // would go on with an invalid one.
    for (auto it = pressed_.begin(); it != pressed_.end();) {
        const int id = (it++)->first;
        if (!isTouchDown(id))
            putBack(id);
    }
    eng::Node* ui = getUINode();
    if (getIsClose() || !ui)
        return true;
    // The first match in child order wins, and the break holds a touch to one stone. kFlying, 254,
    // looks like 255 but fails the kWaiting test, so a second finger cannot take the stone.
    for (eng::Node* stone : ui->getChildren()) {
        if (stone->getName() != kStone || stone->getOpacity() != kWaiting ||
            !getIsClickNode(stone, touch->getLocation()))
            continue;
        LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
        stone->setOpacity(kFlying);
        pressed_[touch->getId()] = stone;
        break;
    }
    return true;
}

void SPAShiTouView::putBack(int touchId) {
    auto it = pressed_.find(touchId);
    if (it == pressed_.end())
        return;
    if (eng::Node* stone = it->second.get())
        stone->setOpacity(kWaiting);
    pressed_.erase(it);
}

void SPAShiTouView::onExit() {
    pressed_.clear();
    LumoBaseView::onExit();
}

void SPAShiTouView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    auto held = pressed_.find(touch->getId());
    if (held == pressed_.end())
        return;
    eng::Node* stone = held->second.get();
    pressed_.erase(held);
    if (!stone)
        return;
    auto* spa = dynamic_cast<SPAView*>(getParent());
    SPAToolView* bar = spa ? spa->getToolView() : nullptr;
    eng::Node* slot =
        bar ? Marker::firstChild(bar->getGroup("tool2"), kStone, stone->getTag()) : nullptr;
    if (!slot) {
        // Left waiting it would keep the picker open for good.
        ENG_LOGW("spa", "stone %d has no place in the tray: taken as gone", stone->getTag());
        stone->setOpacity(kGone);
        onDecodeEnd();
        return;
    }

    // The slot's world point is converted into the space the stone moves in. The flight takes 0.5
    // + 0.5 + 0.2 = 1.2 s; a stone at scale 0.8 grows to 0.88 and settles at 0.8 again.
    const eng::Vec2 target = stone->getParent()->convertToNodeSpace(slot->getWorldPosition());
    const float scale = stone->getScale();
    eng::WeakPtr<eng::Node> weakSlot(slot);
    eng::WeakPtr<eng::Node> weakStone(stone);
    stone->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(kLiftDuration, scale * kLiftScale),
         eng::MoveTo::create(kFlyDuration, target),
         eng::EaseBackIn::create(eng::ScaleTo::create(kSettleDuration, scale)),
         eng::CallFunc::create([this, weakSlot, weakStone]() {
             if (eng::Node* flown = weakStone.get())
                 flown->setOpacity(kGone);
             if (eng::Node* arrived = weakSlot.get())
                 arrived->setOpacity(Marker::kDone);
             onDecodeEnd();
         })}));
}

void SPAShiTouView::onDecodeEnd() {
    eng::Node* ui = getUINode();
    if (!ui || getIsClose())
        return;
    for (eng::Node* stone : ui->getChildren()) {
        // A flying stone still counts as present, so of the last two in flight only the second
        // landing closes the picker.
        if (stone->getName() == kStone && stone->getOpacity() != kGone)
            return;
    }
    auto* spa = dynamic_cast<SPAView*>(getParent());
    if (!spa)
        return;
    spa->removeSUINode(this, ADD_UI_POP, nullptr);
    if (SPAToolView* bar = spa->getToolView())
        bar->onShitouAction();
}
