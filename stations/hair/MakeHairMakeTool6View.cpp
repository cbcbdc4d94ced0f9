/*
 * Runs the tool drags of one hairstyle on top of the stroke and spot helpers of the base class.
 * The tool row found for the current step decides how a drag begins, while moving and ending go by
 * the name of the drop node. A finished comb stroke passes a callback to onEndCombStroke, which
 * runs it before the station moves to the next step, and that callback drives the armature. The
 * armature is kept in no field but found again by name under its container, so the first comb has
 * to add it before a later pass can play it.
 */
#include "stations/hair/MakeHairMakeTool6View.h"

#include "engine/base/WeakPtr.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr const char* kFlowers = "huazhuangshi";
constexpr const char* kFlowerSpot = "fashi";
constexpr const char* kPlainHair = "toufa";
// The same string as kBraidName: the container is looked up among the children of the hair, the
// armature among the children of the container.
constexpr const char* kBraidContainer = "toufa_animate";
constexpr const char* kStillBraid = "bianzi4";
const std::vector<std::string> kCombPaths = {"tishi1", "tishi2", "tishi3", "tishi4"};
constexpr uint8_t kPathIdle = 0;

bool isBigCombStep(MAKE_HAIR_STEP step) {
    return step >= MAKE_HAIR_6_BIG_COMB_1 && step <= MAKE_HAIR_6_BIG_COMB_3;
}
}  // namespace

DragonBonesView* MakeHairMakeTool6View::getBraid() const {
    eng::Node* container = getHairChild(kBraidContainer);
    return container ? dynamic_cast<DragonBonesView*>(container->getChildByName(kBraidName))
                     : nullptr;
}

std::vector<eng::Node*> MakeHairMakeTool6View::getPathsOf(MAKE_HAIR_STEP step) const {
    if (step < MAKE_HAIR_6_COMB || step > MAKE_HAIR_6_BIG_COMB_3)
        return {};
    // The range check above keeps the index within 0 to 3. It relies on the four comb steps being
    // numbered in a row, in the order of kCombPaths.
    return getHairChildren({kCombPaths[static_cast<size_t>(step - MAKE_HAIR_6_COMB)]});
}

std::vector<eng::Node*> MakeHairMakeTool6View::getFlowerSpots() const {
    std::vector<eng::Node*> spots;
    if (eng::Node* hair = getTouFa()) {
        for (eng::Node* child : hair->getChildren()) {
            if (child->getName() == kFlowerSpot)
                spots.push_back(child);
        }
    }
    return spots;
}

bool MakeHairMakeTool6View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    if (!row)
        return false;
    if (row->name == kFlowers) {
        getStation()->onFangDa(true);
        onBeganSpots(touch, getFlowerSpots(), SPOT_ORNAMENT);
        return true;
    }
    if (row->name != kComb && row->name != kBigComb)
        return false;
    onBeganStroke(touch, row->copyPicture, getPathsOf(getStep()));
    return true;
}

void MakeHairMakeTool6View::onStyleDropMoved(eng::Touch* touch) {
    const std::string& name = getDropNode()->getName();
    const MAKE_HAIR_STEP step = getStep();
    // A comb lights markers only during its own steps; at other times the drag just moves the
    // copy.
    if ((name == kComb && step == MAKE_HAIR_6_COMB) || (name == kBigComb && isBigCombStep(step)))
        onMoveStroke(getToolTip(touch), getPathsOf(step));
    else if (name == kFlowers)
        onMoveSpots(getToolTip(touch), getFlowerSpots(), SPOT_ORNAMENT);
}

void MakeHairMakeTool6View::onStyleDropEnded(eng::Touch* touch) {
    const std::string& name = getDropNode()->getName();
    if (name == kComb) {
        onCombEnded(touch);
    } else if (name == kBigComb) {
        onBigCombEnded(touch);
    } else if (name == kFlowers) {
        getStation()->onFangDa(false);
        if (onEndSpots(getFlowerSpots(), SPOT_ORNAMENT))
            getStation()->changeStep(MAKE_HAIR_DONE);
    }
}

// Only the flowers zoom; leaving mid-drag of any tool finds the zoom undone.
void MakeHairMakeTool6View::onDropCancelled() {
    if (MakeHairView* station = getStation())
        station->onFangDa(false);
}

void MakeHairMakeTool6View::onCombEnded(eng::Touch* touch) {
    const std::vector<eng::Node*> paths = getPathsOf(MAKE_HAIR_6_COMB);
    if (getStep() != MAKE_HAIR_6_COMB) {
        onRestPaths(paths, kPathIdle);
        return;
    }
    // The one path is both the stroke to test and the path to hide afterwards. The big comb is not
    // put away, since the next step needs it.
    onEndCombStroke(touch, paths, paths, kPathIdle, MAKE_HAIR_6_BIG_COMB_1, false, [this]() {
        eng::Node* plain = getHairChild(kPlainHair);
        eng::Node* container = getHairChild(kBraidContainer);
        // The cut left the container faint; the braid inside shows at its own opacity.
        if (container)
            container->setCascadeOpacityEnabled(false);
        if (DragonBonesView* braid =
                addArmatureAt(container, kBraidSkeleton, kBraidAtlas, plain, 1)) {
            // getBraid() finds the armature by this name in the later passes.
            braid->setName(kBraidName);
            braid->onPlayToStopIndex(kFramesPerPass, 0);
        }
        if (plain)
            plain->setVisible(false);
    });
}

void MakeHairMakeTool6View::onBigCombEnded(eng::Touch* touch) {
    const MAKE_HAIR_STEP step = getStep();
    // All three big comb paths are put to rest at the end of a drag, though only the path of the
    // current step is tested.
    const std::vector<eng::Node*> toolPaths =
        getHairChildren({kCombPaths[1], kCombPaths[2], kCombPaths[3]});
    if (!isBigCombStep(step)) {
        onRestPaths(toolPaths, kPathIdle);
        onLeaveToolAt(touch, kBigComb);
        return;
    }
    const bool last = step == MAKE_HAIR_6_BIG_COMB_3;
    onEndCombStroke(touch, getPathsOf(step), toolPaths, kPathIdle,
                    static_cast<MAKE_HAIR_STEP>(step + 1), last, [this, step, last]() {
                        DragonBonesView* braid = getBraid();
                        // Pass 1 plays from frame 36 to 72, pass 2 from 72 to 108 and pass 3 from
                        // 108 to 144, each starting where the one before stopped.
                        const int pass = step - MAKE_HAIR_6_COMB;  // 1 to 3
                        if (braid)
                            braid->onPlayToStopIndex((pass + 1) * kFramesPerPass,
                                                     pass * kFramesPerPass);
                        if (last) {
                            // Held weakly because the hair may be gone when the delay ends. The
                            // still braid is shown just before the armature is removed, so the
                            // hair is not bare in between.
                            eng::WeakPtr<eng::Node> still(getHairChild(kStillBraid));
                            onRemoveAfter(braid, kBraidSettle, [still]() {
                                if (eng::Node* node = still.get())
                                    node->setOpacity(Marker::kDone);
                            });
                        }
                    });
}
