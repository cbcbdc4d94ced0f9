/*
 * Turns presses, moves and releases on a tool bar into the steps of a curly hairstyle. The current
 * step is the shared state: a press looks up the tool's row for it, and the curl number worked out
 * from it picks the guide path, the strand to hide and the armature to show. Curl strokes end in a
 * callback that draws the curl; the dryer and the spray have no path, so their release alone moves
 * the station on. Both start a looping sound that the release or a cancelled drag has to stop.
 */
#include "stations/hair/MakeHairMakeTool1View.h"

#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr float kDryerAirAngle = -120;
}  // namespace

// The curl steps must follow one another in the enum: MAKE_HAIR_1_CURL + 2 gives curl 3, while an
// earlier step gives 0 or less and a later one 5 or more, all turned into 0.
int MakeHairMakeTool1View::getCurl() const {
    const int curl = getStep() - MAKE_HAIR_1_CURL + 1;
    return curl >= 1 && curl <= kCurls ? curl : 0;
}

eng::Node* MakeHairMakeTool1View::getPathOf(int curl) const {
    return curl > 0 ? getHairChild("tishi" + std::to_string(curl)) : nullptr;
}

// Children of the hair share a name and differ by tag, so the name alone would not tell strand 2
// from strand 3. The first match wins; null means no hair or no match.
eng::Node* MakeHairMakeTool1View::getTagged(const std::string& name, int tag) const {
    if (eng::Node* hair = getTouFa()) {
        for (eng::Node* child : hair->getChildren()) {
            if (child->getName() == name && child->getTag() == tag)
                return child;
        }
    }
    return nullptr;
}

eng::Node* MakeHairMakeTool1View::getAnimations() const {
    eng::Node* holder = getHairChild("toufa_animate");
    // The cut left the holder faint; its armatures must show at their own opacity.
    if (holder)
        holder->setCascadeOpacityEnabled(false);
    return holder;
}

bool MakeHairMakeTool1View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    if (!row)
        return false;
    if (row->name == kDryer) {
        onBeganDrying(touch, row->copyPicture);
    } else if (row->name == kSpray) {
        onBeganSpray(touch, row->copyPicture);
    } else {
        eng::Node* path = getPathOf(getCurl());
        onBeganStroke(touch, row->copyPicture,
                      path ? std::vector<eng::Node*>{path} : std::vector<eng::Node*>{});
    }
    return true;
}

void MakeHairMakeTool1View::onBeganDrying(eng::Touch* touch, const std::string& copyPicture) {
    eng::Node* curls = getHairChild("toufa");
    if (curls)
        curls->setOpacity(0);
    eng::Node* holder = getAnimations();
    // Clears the curl armatures before the drying one goes into the same holder; done later, it
    // would take that one away too.
    if (holder)
        holder->removeAllChildren();
    onBeganStroke(touch, copyPicture, {});
    if (eng::Sprite* copy = getDropingView()) {
        eng::ParticleSystem* air = eng::ParticleSystem::create("chuifengji.plist");
        air->setRotation(kDryerAirAngle);
        // Fractions of the copy's size keep the air at the same spot of the picture: a copy of 200
        // by 100 gets it at (34, 58).
        const eng::Size& size = copy->getContentSize();
        air->setPosition(0.17f * size.width, 0.58f * size.height);
        copy->addChild(air);
    }
    addArmatureAt(holder, "dragonbone/faxing1/toufa_juan", curls, -1);
    LumoSoundManager::getInstance()->onPlayLoopEffect(kDryerSound);
}

void MakeHairMakeTool1View::onBeganSpray(eng::Touch* touch, const std::string& copyPicture) {
    onBeganStroke(touch, copyPicture, {});
    if (eng::Sprite* copy = getDropingView()) {
        eng::ParticleSystem* mist = eng::ParticleSystem::create("penxin.plist");
        const eng::Size& size = copy->getContentSize();
        mist->setPosition(0.5f * size.width, 0.95f * size.height);
        copy->addChild(mist, -1);
    }
    LumoSoundManager::getInstance()->onPlayLoopEffect(kSpraySound);
}

void MakeHairMakeTool1View::onStyleDropMoved(eng::Touch* touch) {
    const ToolRow* row = getTools().dragged(getStep());
    if (!row || (row->name != kCurler && row->name != kBigCurler))
        return;
    if (eng::Node* path = getPathOf(getCurl()))
        onMoveStroke(getToolTip(touch), {path});
}

void MakeHairMakeTool1View::onStyleDropEnded(eng::Touch* touch) {
    const std::string tool = getDropNode()->getName();
    MakeHairView* station = getStation();
    if (!station)
        return;
    // Letting go ends the drying however soon it happens, as no progress is measured. The curls
    // are back at full opacity before the step changes.
    if (tool == kDryer) {
        if (eng::Node* holder = getAnimations())
            holder->removeAllChildren();
        if (eng::Node* curls = getHairChild("toufa"))
            curls->setOpacity(Marker::kDone);
        LumoSoundManager::getInstance()->onStopLoopEffect(kDryerSound);
        station->changeStep(MAKE_HAIR_1_SPRAY);
        return;
    }
    if (tool == kSpray) {
        LumoSoundManager::getInstance()->onStopLoopEffect(kSpraySound);
        station->changeStep(MAKE_HAIR_DONE);
        return;
    }
    if (tool != kCurler && tool != kBigCurler)
        return;
    // A drag whose step has no curl of this tool (none can start so) tests nothing.
    const int curl = getTools().dragged(getStep()) ? getCurl() : 0;
    eng::Node* path = getPathOf(curl);
    const std::vector<eng::Node*> rest = tool == kCurler
                                             ? getHairChildren({"tishi1"})
                                             : getHairChildren({"tishi2", "tishi3", "tishi4"});
    // For curl 2 the next step is MAKE_HAIR_1_CURL + 2, which getCurl reads as curl 3. The
    // callback holds the curl by value, so it draws the right one even if the step has moved on.
    onEndCombStroke(
        touch, path ? std::vector<eng::Node*>{path} : std::vector<eng::Node*>{}, rest, 0,
        static_cast<MAKE_HAIR_STEP>(MAKE_HAIR_1_CURL + curl), curl == kCurls,
        [this, curl] { onCurled(curl); }, kBigCurler);
}

void MakeHairMakeTool1View::onCurled(int curl) {
    if (eng::Node* strand = getTagged("zhifa", curl))
        strand->setVisible(false);
    eng::Node* place = getTagged("juanfa", curl);
    // Curl 1 keeps its place node visible; for curls 2 to 4 the node is hidden and serves just as
    // the anchor below.
    if (place && curl > 1)
        place->setVisible(false);
    addArmatureAt(getAnimations(), "dragonbone/faxing1/juanfa" + std::to_string(curl), place, 1);
}

void MakeHairMakeTool1View::onDropCancelled() {
    LumoSoundManager::getInstance()->onStopLoopEffect(kDryerSound);
    LumoSoundManager::getInstance()->onStopLoopEffect(kSpraySound);
}
