/*
 * Handles the drags of a bar with two comb strokes and two ornament placements. The dragged tool's
 * name picks the nodes to work on, guide paths or spots, and press, move and release use the same
 * two lookups so that they agree on them. Strokes end in a delayed swap of the hair's picture;
 * placements run under a zoom that starts at the press and has to be undone on release or cancel.
 */
#include "stations/hair/MakeHairMakeTool2View.h"

#include "engine/base/WeakPtr.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr const char* kSmallOrnaments = "xiaozhuangshi";
constexpr const char* kBigOrnament = "dazhuangshi";
}  // namespace

std::vector<eng::Node*> MakeHairMakeTool2View::getPathsOf(const std::string& tool) const {
    if (tool == kComb)
        return getHairChildren({"tishi1"});
    if (tool == kBigComb)
        return getHairChildren({"tishi2"});
    return {};
}

std::vector<eng::Node*> MakeHairMakeTool2View::getSpotsOf(const std::string& tool) const {
    if (tool == kBigOrnament)
        return getHairChildren({"dafashi"});
    std::vector<eng::Node*> spots;
    // Just the small ornaments go through the hair's children, as several may share the name; a
    // tool that is no ornament leaves the list empty.
    if (eng::Node* hair = tool == kSmallOrnaments ? getTouFa() : nullptr) {
        for (eng::Node* child : hair->getChildren()) {
            if (child->getName() == "fashi")
                spots.push_back(child);
        }
    }
    return spots;
}

bool MakeHairMakeTool2View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    MakeHairView* station = getStation();
    if (!row || !station)
        return false;
    if (row->name == kComb || row->name == kBigComb) {
        onBeganStroke(touch, row->copyPicture, getPathsOf(row->name));
    } else {
        station->onFangDa(true);
        onBeganSpots(touch, getSpotsOf(row->name), SPOT_ORNAMENT);
    }
    return true;
}

void MakeHairMakeTool2View::onStyleDropMoved(eng::Touch* touch) {
    const std::string& tool = getDropNode()->getName();
    if (tool == kComb || tool == kBigComb)
        onMoveStroke(getToolTip(touch), getPathsOf(tool));
    else if (tool == kSmallOrnaments || tool == kBigOrnament)
        onMoveSpots(getToolTip(touch), getSpotsOf(tool), SPOT_ORNAMENT);
}

void MakeHairMakeTool2View::onStyleDropEnded(eng::Touch* touch) {
    const std::string tool = getDropNode()->getName();
    MakeHairView* station = getStation();
    if (!station)
        return;
    if (tool == kComb || tool == kBigComb) {
        const bool big = tool == kBigComb;
        const std::vector<eng::Node*> paths = getPathsOf(tool);
        onEndCombStroke(touch, paths, paths, Marker::kAbsent,
                        big ? MAKE_HAIR_2_SMALL_ORNAMENTS : MAKE_HAIR_2_BIG_COMB, big,
                        [this, big] { onCombed(big); });
        return;
    }
    if (tool != kSmallOrnaments && tool != kBigOrnament)
        return;
    // The zoom ends before the spots are checked, so it is undone even when the placement is not
    // complete and the step stays.
    station->onFangDa(false);
    if (onEndSpots(getSpotsOf(tool), SPOT_ORNAMENT)) {
        station->changeStep(tool == kBigOrnament ? MAKE_HAIR_DONE : MAKE_HAIR_2_BIG_ORNAMENT);
    }
}

// The cancelled tool is not looked at, so the zoom is also switched off after a comb drag, which
// never switched it on.
void MakeHairMakeTool2View::onDropCancelled() {
    if (MakeHairView* station = getStation())
        station->onFangDa(false);
}

// The stroke's animation plays over the hair; the new picture takes over when it ends. Shown is
// full opacity only: a node some later step hid stays hidden.
void MakeHairMakeTool2View::onCombed(bool bigComb) {
    eng::Node* hair = getTouFa();
    eng::Node* shows = getHairChild(bigComb ? "toufa2" : "toufa1");
    DragonBonesView* animation = addArmatureAt(
        hair, bigComb ? "dragonbone/faxing2/toufa2_1" : "dragonbone/faxing2/toufa2_2", shows, 1);
    eng::WeakPtr<eng::Node> shown(shows);
    // The comb alone has a picture to take away, "toufa"; for the big comb this holds null and the
    // callback just raises "toufa2". Both nodes are held weakly because they may be gone when
    // kPictureSwap has passed.
    eng::WeakPtr<eng::Node> replaced(bigComb ? nullptr : getHairChild("toufa"));
    onRemoveAfter(animation, kPictureSwap, [shown, replaced] {
        if (eng::Node* node = replaced.get())
            node->setVisible(false);
        if (eng::Node* node = shown.get())
            node->setOpacity(Marker::kDone);
    });
}
