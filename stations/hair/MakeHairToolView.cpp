/*
 * Turns each drag of a washing tool into changes on the station's nodes. onToolDropBegan finds the
 * tool's row and dresses the dragged copy, onToolDropMoved works out the tool's tip and hands it
 * to one handler per tool, and onToolDropEnded clears up and may offer Next. The handlers keep no
 * progress of their own: the opacity of a foam piece, drop or frizz says what has been done to it,
 * and the Marker values are compared to decide what comes next. The station reads and changes the
 * same opacities.
 */
#include "stations/hair/MakeHairToolView.h"

#include <cstdlib>
#include <string>

#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "stations/hair/MakeHairView.h"

namespace {
// The four tools, usable while washing lasts (before the styling phase's first step).
enum WashToolIndex { kShampoo, kShower, kDryer, kComb, kToolCount };
// The order of the rows must match WashToolIndex and kCarried, because a tool's index is its
// position in this table.
std::vector<ToolRow> washRows() {
    return {{"xifaye", {MAKE_HAIR_NONE}, "3/2/dh1.png", {-0.3f, 0.3f}},
            {"pentou", {MAKE_HAIR_NONE}, "3/2/dh2.png", {-0.62f, 0.51f}},
            {"chuifengji", {MAKE_HAIR_NONE}, "3/2/dh4.png", {-0.8f, 0.26f}},
            {"shuzi", {MAKE_HAIR_NONE}, "3/2/dh5.png", {-0.3f, 0.3f}}};
}
// What a tool carries while dragged: a loop sound and particles on its copy, placed at fractions
// of the copy's size.
struct Carried {
    const char* loopSound;
    const char* particle;
    float rotation;
    int z;
    float x, y;
};
// Null entries mean no loop sound or no particles. The last two numbers scale with the copy: on
// one 200 wide, the dryer's 0.17 puts its particles at x = 34.
const Carried kCarried[kToolCount] = {
    {nullptr, nullptr, 0, 0, 0, 0},
    {"pentou.mp3", "pentou.plist", -20, -1, 0.18f, 0.71f},
    {"chuifengji.mp3", "chuifengji.plist", -120, 0, 0.17f, 0.58f},
    {nullptr, nullptr, 0, 0, 0, 0},
};

constexpr const char* kGirl = MakeHairView::kGirl;
constexpr const char* kWater = MakeHairView::kWater;
constexpr const char* kWetHair = MakeHairView::kWetHair;
constexpr const char* kFoam = MakeHairView::kFoam;
constexpr const char* kBlowing = "toufa_animate";
constexpr const char* kFallingHair = "toufa_par";

// The centre in the node's own coordinates, for placing children in it, not for placing the node
// in its parent.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return eng::Vec2(size.width / 2, size.height / 2);
}

// The name serves as folder and file prefix: "chuitoufa" loads
// dragonbone/chuitoufa/chuitoufa_ske.json and chuitoufa_tex.json. Callers check the result for
// null.
DragonBonesView* armature(const std::string& name, int playTimes) {
    const std::string base = "dragonbone/" + name + "/" + name;
    return LumoDragonBonesManager::getActionNodeFromDragonBones(
        base + "_ske.json", base + "_tex.json", ALIGN_NONE, SCALE_NONE, playTimes);
}
}  // namespace

MakeHairToolView::MakeHairToolView() : tools_(*this, "tool/tool1", washRows()) {}

void MakeHairToolView::onRun() {
    addLayout("3_ui.csb", ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH);
    toolUsed.assign(kToolCount, false);
}

bool MakeHairToolView::getIsAllToolsUsed() const {
    for (bool used : toolUsed) {
        if (!used)
            return false;
    }
    // The list is empty until onRun fills it; without this test an empty list would count as all
    // tools used.
    return !toolUsed.empty();
}

MakeHairView* MakeHairToolView::getStation() const {
    return dynamic_cast<MakeHairView*>(getParent());
}

eng::Node* MakeHairToolView::getStationChild(const char* name) const {
    MakeHairView* station = getStation();
    return station ? station->findUINode(name) : nullptr;
}

const ToolRow* MakeHairToolView::getDraggedTool() const {
    MakeHairView* station = getStation();
    return tools_.dragged(station ? station->getMakeStep() : MAKE_HAIR_NONE);
}

namespace {
// The row must point into this very table, since the index is a pointer difference: the third row
// gives 2, kDryer. A null row gives -1, which callers have to rule out before indexing kCarried.
int indexOf(const ToolTable& tools, const ToolRow* row) {
    return row ? static_cast<int>(row - tools.rows().data()) : -1;
}
}  // namespace

bool MakeHairToolView::onToolDropBegan(eng::Touch* touch) {
    MakeHairView* station = getStation();
    const ToolRow* row =
        tools_.find(station ? station->getMakeStep() : MAKE_HAIR_NONE, getClickNode());
    if (!row)
        return false;
    const int index = indexOf(tools_, row);
    const Carried& tool = kCarried[index];
    setDropNode(getClickNode());
    onDropBegin(touch, row->copyPicture, false, false);
    eng::Sprite* copy = getDropingView();
    // The copy is asked for only after onDropBegin has started the drag. The particles become its
    // child and so travel with it.
    if (tool.particle && copy) {
        eng::ParticleSystem* particles = eng::ParticleSystem::create(tool.particle);
        particles->setRotation(tool.rotation);
        copy->addChild(particles, tool.z);
        const eng::Size& size = copy->getContentSize();
        particles->setPosition(tool.x * size.width, tool.y * size.height);
    }
    if (tool.loopSound)
        LumoSoundManager::getInstance()->onPlayLoopEffect(tool.loopSound);
    if (index == kDryer) {
        eng::Node* girl = getStationChild(kGirl);
        eng::Node* hair = getStationChild(MakeHairView::kLongHair);
        // The armature is made only when there is a girl to carry it. It is named so that
        // onToolDropEnded can find and remove it.
        DragonBonesView* blowing = girl ? armature("chuitoufa", -1) : nullptr;
        if (blowing) {
            blowing->setName(kBlowing);
            blowing->setPosition(hair ? hair->getPosition() : eng::Vec2());
            girl->addChild(blowing);
        }
    }
    // Set at pickup, so a drag that touches nothing still counts as using the tool.
    toolUsed[index] = true;
    return true;
}

void MakeHairToolView::onToolDropMoved(eng::Touch* touch) {
    if (!getDropNode())
        return;
    if (const ToolRow* row = getDraggedTool()) {
        const eng::Vec2 tip = ToolTable::tip(*row, touch->getLocation(), getDropingView());
        switch (indexOf(tools_, row)) {
            case kShampoo:
                onShampoo(tip);
                break;
            case kShower:
                onShower(tip);
                break;
            case kDryer:
                onDryer(tip);
                break;
            // The row is not null here, so its index is 0 to 3 and only the comb is left for this
            // case.
            default:
                onComb(tip, touch->getLocation());
                break;
        }
    }
    onDropMove(touch);
}

void MakeHairToolView::onShampoo(const eng::Vec2& tip) {
    eng::Node* foam = getStationChild(kFoam);
    if (!foam)
        return;
    for (eng::Node* piece : foam->getChildren()) {
        // Foam that is already up is skipped. The return below ends the search after one new
        // piece, so each move raises at most one and the foam builds up along the drag.
        if (piece->getOpacity() >= Marker::kPlaceholder || !getIsClickNode(piece, tip))
            continue;
        LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
        piece->setOpacity(Marker::kDone);
        piece->setScale(0);
        piece->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kFoamGrow, 1)));
        // Some pieces share the name of their container; only these carry bubbles, and onRinseFoam
        // removes them by the same test.
        if (piece->getName() == kFoam) {
            eng::ParticleSystem* bubbles = eng::ParticleSystem::create("paopao.plist");
            piece->addChild(bubbles);
            bubbles->setPosition(centreOf(piece));
        }
        return;
    }
}

void MakeHairToolView::onShower(const eng::Vec2& tip) {
    if (eng::Node* foam = getStationChild(kFoam)) {
        for (eng::Node* piece : foam->getChildren()) {
            // onRinseFoam lowers the opacity from kDone at once, so later moves over the same
            // piece do not start the rinse again. Unlike the shampoo, one move may rinse several
            // pieces.
            if (piece->getOpacity() == Marker::kDone && getIsClickNode(piece, tip))
                MakeHairView::onRinseFoam(piece);
        }
    }
    eng::Node* water = getStationChild(kWater);
    if (!water)
        return;
    for (eng::Node* drop : water->getChildren()) {
        if (drop->getOpacity() >= Marker::kPlaceholder || !getIsClickNode(drop, tip))
            continue;
        // Gives a scale of 0.5, 0.6 or 0.7, so the drops differ in size.
        drop->setScale(static_cast<float>(rand() % 3 + 5) / 10);
        // Marks the drop as taken before its fade has begun; the test above then skips it on the
        // next move.
        drop->setOpacity(Marker::kPlaceholder);
        if (drop->getName() != kWetHair) {
            drop->runAction(eng::FadeTo::create(MakeHairView::kFadeDuration, Marker::kDone));
            continue;
        }
        // The wet hair stays faint and shows the water running down instead.
        drop->stopAllActions();
        if (DragonBonesView* running = armature("shuidiliu", -1)) {
            running->setPosition(centreOf(drop));
            drop->addChild(running);
        }
    }
}

void MakeHairToolView::onDryer(const eng::Vec2& tip) {
    if (eng::Node* water = getStationChild(kWater)) {
        for (eng::Node* drop : water->getChildren()) {
            if (drop->getOpacity() <= Marker::kAbsent ||
                !getIsClickNodeRect(drop, tip, kDryerReach))
                continue;
            // A drop still fading in would turn wet again, and be dried again on every move.
            drop->stopAllActions();
            drop->setOpacity(Marker::kAbsent);
            // Clears the running water before the drip below is added, or the drip would be
            // removed with it.
            if (drop->getName() == kWetHair)
                drop->removeAllChildren();
            // The drop is now at kAbsent, yet its drip can be seen because the station turned off
            // cascading opacity for the drops.
            if (DragonBonesView* drip = armature("shuidichu", 1)) {
                drip->setPosition(centreOf(drop));
                drop->addChild(drip);
                drip->runAction(eng::Sequence::create(
                    {eng::DelayTime::create(kDripLifetime), eng::RemoveSelf::create()}));
            }
        }
    }
    eng::Node* frizz = getStationChild(MakeHairView::kFrizz);
    if (frizz && getIsClickNode(frizz, tip)) {
        const int opacity = frizz->getOpacity();
        // Added up as int and capped before the cast, so it cannot wrap: 249 becomes 254, and 250
        // or more becomes 255. The step is per move, not per second.
        frizz->setOpacity(
            static_cast<uint8_t>(opacity < 255 - kFrizzUp ? opacity + kFrizzUp : 255));
    }
}

void MakeHairToolView::onComb(const eng::Vec2& tip, const eng::Vec2& finger) {
    eng::Node* girl = getStationChild(kGirl);
    eng::Node* frizz = getStationChild(MakeHairView::kFrizz);
    if (!frizz)
        return;
    // The tip decides whether the comb is in the frizz, while the falling hair is placed at the
    // finger. Leaving the frizz removes the emitter; coming back makes a new one.
    if (!getIsClickNode(frizz, tip)) {
        girl->removeChildByName(kFallingHair);
        return;
    }
    eng::Node* falling = girl->getChildByName(kFallingHair);
    if (!falling) {
        falling = eng::ParticleSystem::create("diaofa.plist");
        falling->setName(kFallingHair);
        girl->addChild(falling);
    }
    falling->setPosition(girl->convertToNodeSpace(finger));
    onPlayEffect("shutoufa.mp3");
    const int opacity = frizz->getOpacity();
    // Stops at 0 instead of wrapping: 4 becomes 1, and 3 or less becomes 0. Full frizz of 255
    // takes 85 moves to comb out.
    frizz->setOpacity(static_cast<uint8_t>(opacity > kFrizzDown ? opacity - kFrizzDown : 0));
}

void MakeHairToolView::onDropCancelled() {
    // Goes through the whole table instead of asking which tool was being dragged.
    for (const Carried& tool : kCarried) {
        if (tool.loopSound)
            LumoSoundManager::getInstance()->onStopLoopEffect(tool.loopSound);
    }
}

void MakeHairToolView::onToolDropEnded(eng::Touch* touch) {
    if (!getDropNode())
        return;
    // Looked up before onDropEnd finishes the drag. It can be -1, hence the check before kCarried
    // is read.
    const int index = indexOf(tools_, getDraggedTool());
    if (index >= 0 && kCarried[index].loopSound)
        LumoSoundManager::getInstance()->onStopLoopEffect(kCarried[index].loopSound);
    if (eng::Node* girl = getStationChild(kGirl)) {
        if (index == kDryer)
            girl->removeChildByName(kBlowing);
        if (index == kComb)
            girl->removeChildByName(kFallingHair);
    }
    MakeHairView* station = getStation();
    // Covers the case where the style was chosen before the last tool was picked up;
    // addSelectHairAction covers the opposite order. Once isMake is set, Next stays hidden here.
    if (getIsAllToolsUsed() && station && station->getIsStyleChosen() && !station->isMake)
        LumoButtonLayer::getInstance()->setNextVisible(true);
    onDropEnd(touch);
}
