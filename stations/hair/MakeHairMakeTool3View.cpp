/*
 * Runs the drags of a bar that combs hair into a ponytail, braids it in five strokes and then
 * places clips. The step number drives the braiding: it gives a stroke's guide paths, the armature
 * it leaves behind and the step to go to. A release is sorted by the tool's name first and checked
 * against the step second. Pictures that follow an animation are raised by delayed callbacks,
 * which hold their nodes weakly.
 */
#include "stations/hair/MakeHairMakeTool3View.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr const char* kLogTag = "hair";
// One path for the comb and two for each of the five big-comb strokes: 1 + 5 * 2 = 11.
constexpr int kPaths = 11;

std::string pathName(int index) {
    return "tishi" + std::to_string(index);
}
// A place whose tag says neither placed nor open would keep the clip step waiting for ever.
bool isUsableClip(const eng::Node* place) {
    return place->getTag() >= 1;
}
}  // namespace

void MakeHairMakeTool3View::changeStep(MAKE_HAIR_STEP step) {
    MakeHairMakeToolView::changeStep(step);
    eng::Node* hair = step == MAKE_HAIR_CUT ? getTouFa() : nullptr;
    if (!hair)
        return;
    for (const eng::Node* child : hair->getChildren()) {
        if (child->getName() == kClip && !isUsableClip(child)) {
            ENG_LOGW(kLogTag, "clip place with tag %d is left out of the clips", child->getTag());
        }
    }
}

std::vector<eng::Node*> MakeHairMakeTool3View::getPathsAt(MAKE_HAIR_STEP step) const {
    if (step == MAKE_HAIR_3_COMB)
        return getHairChildren({pathName(1)});
    if (step < MAKE_HAIR_3_BIG_COMB_1 || step > MAKE_HAIR_3_BIG_COMB_5)
        return {};
    // One step past the comb gives 2, so paths 2 and 3; five steps past gives 10, so paths 10 and
    // 11. A step put between them in the enum would shift the later pairs.
    const int first = 2 * (step - MAKE_HAIR_3_COMB);
    return getHairChildren({pathName(first), pathName(first + 1)});
}

// Press, move and release all take their places from here, so a left-out place can neither be
// filled nor hold up the end of the step.
std::vector<eng::Node*> MakeHairMakeTool3View::getClips() const {
    std::vector<eng::Node*> clips;
    if (eng::Node* hair = getTouFa()) {
        for (eng::Node* child : hair->getChildren()) {
            if (child->getName() == kClip && isUsableClip(child))
                clips.push_back(child);
        }
    }
    return clips;
}

bool MakeHairMakeTool3View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    if (!row)
        return false;
    if (row->name == kClip)
        onBeganSpots(touch, getClips(), SPOT_CLIP);
    else
        onBeganStroke(touch, row->copyPicture, getPathsAt(getStep()));
    return true;
}

void MakeHairMakeTool3View::onStyleDropMoved(eng::Touch* touch) {
    const ToolRow* row = getTools().dragged(getStep());
    if (!row || row->name == kScissors)
        return;
    if (row->name == kClip)
        onMoveSpots(getToolTip(touch), getClips(), SPOT_CLIP);
    else
        onMoveStroke(getToolTip(touch), getPathsAt(getStep()));
}

void MakeHairMakeTool3View::onStyleDropEnded(eng::Touch* touch) {
    const std::string tool = getDropNode()->getName();
    MakeHairView* station = getStation();
    if (!station)
        return;
    const MAKE_HAIR_STEP step = getStep();
    // When the dragged tool has no row at this step, the stroke gets no paths to test, while the
    // tool's whole set is still passed on as the ones to rest.
    const bool atStep = getTools().dragged(step) != nullptr;
    if (tool == kClip) {
        station->onFangDa(false);
        if (onEndSpots(getClips(), SPOT_CLIP))
            station->changeStep(MAKE_HAIR_DONE);
    } else if (tool == kComb) {
        const std::vector<eng::Node*> paths = getHairChildren({pathName(1)});
        onEndCombStroke(touch, atStep ? paths : std::vector<eng::Node*>{}, paths, Marker::kAbsent,
                        MAKE_HAIR_3_BIG_COMB_1, false, [this] { onPonytail(); });
    } else if (tool == kBigComb) {
        std::vector<std::string> rest;
        for (int index = 2; index <= kPaths; ++index)
            rest.push_back(pathName(index));
        const MAKE_HAIR_STEP next = static_cast<MAKE_HAIR_STEP>(step + 1);
        // The step is held by value, so onBraided works out its stage from the stroke just made
        // even if the station has moved on.
        onEndCombStroke(touch, atStep ? getPathsAt(step) : std::vector<eng::Node*>{},
                        getHairChildren(rest), Marker::kAbsent, next,
                        step == MAKE_HAIR_3_BIG_COMB_5, [this, step] { onBraided(step); });
    }
}

// The animation gathers the hair; the braid's picture takes over when it ends. Shown is full
// opacity only, so a braid that a later stroke hid stays hidden.
void MakeHairMakeTool3View::onPonytail() {
    eng::Node* braid = getHairChild("bianzi");
    if (eng::Node* cut = getHairChild("toufa"))
        cut->setVisible(false);
    DragonBonesView* animation =
        addArmatureAt(getTouFa(), "dragonbone/faxing3/toufa1_mawei", braid, 1);
    eng::WeakPtr<eng::Node> shown(braid);
    onRemoveAfter(animation, kPonytailShow, [shown] {
        if (eng::Node* node = shown.get())
            node->setOpacity(Marker::kDone);
    });
}

// One stage armature at a time stays in the container on its last frame; the last one gives
// way to the flower braid.
void MakeHairMakeTool3View::onBraided(MAKE_HAIR_STEP step) {
    eng::Node* container = getHairChild(kStage);
    if (!container)
        return;
    // The cut left the container faint; its stage must show at its own opacity.
    container->setCascadeOpacityEnabled(false);
    // The armature bears the container's own name, but the lookup is among the container's
    // children, so the two do not clash. The earlier stage must go before the new one is named, or
    // the removal could take the new one instead.
    container->removeChildByName(kStage);
    // The first big-comb stroke gives stage 2 and "toufa2", the fifth stage 6 and "toufa6"; the
    // comb's own armature is "toufa1_mawei".
    const int stage = step - MAKE_HAIR_3_COMB + 1;
    DragonBonesView* animation = addArmatureAt(
        container, "dragonbone/faxing3/toufa" + std::to_string(stage), getHairChild("bianzi"), 1);
    if (!animation)
        return;
    animation->setName(kStage);
    if (step != MAKE_HAIR_3_BIG_COMB_5)
        return;
    // Comes after the armature is made, because this node is its anchor.
    if (eng::Node* braid = getHairChild("bianzi"))
        braid->setVisible(false);
    eng::WeakPtr<eng::Node> flower(getHairChild("huabianzi"));
    onRemoveAfter(animation, kFlowerShow, [flower] {
        if (eng::Node* node = flower.get())
            node->setOpacity(Marker::kDone);
    });
}
