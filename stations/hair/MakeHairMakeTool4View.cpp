#include "stations/hair/MakeHairMakeTool4View.h"

#include "framework/loaders/DragonBonesView.h"

namespace {
// The guide paths run two to a stage, the last stage along one: "tishi1" and "tishi2" for the
// comb, up to "tishi11".
constexpr int kPaths = 11;

std::string pathName(int index) {
    return "tishi" + std::to_string(index);
}
}  // namespace

int MakeHairMakeTool4View::getStage() const {
    const int stage = getStep() - MAKE_HAIR_4_COMB + 1;
    return stage >= 1 && stage <= kStages ? stage : 0;
}

std::vector<eng::Node*> MakeHairMakeTool4View::getStagePaths(int stage) const {
    std::vector<std::string> names;
    for (int index = 2 * stage - 1; index <= 2 * stage && index <= kPaths; ++index)
        names.push_back(pathName(index));
    return stage > 0 ? getHairChildren(names) : std::vector<eng::Node*>{};
}

bool MakeHairMakeTool4View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    if (!row || getStage() == 0)
        return false;
    onBeganStroke(touch, row->copyPicture, getStagePaths(getStage()));
    return true;
}

void MakeHairMakeTool4View::onStyleDropMoved(eng::Touch* touch) {
    const ToolRow* row = getTools().dragged(getStep());
    if (row && row->name != kScissors)
        onMoveStroke(getToolTip(touch), getStagePaths(getStage()));
}

void MakeHairMakeTool4View::onStyleDropEnded(eng::Touch* touch) {
    const std::string tool = getDropNode()->getName();
    if (tool != kComb && tool != kBigComb)
        return;
    const int stage = getStage();
    std::vector<std::string> rest;
    if (tool == kComb) {
        rest = {pathName(1), pathName(2)};
    } else {
        for (int index = 3; index <= kPaths; ++index)
            rest.push_back(pathName(index));
    }
    // A drag whose step has no stroke (the comb after step 20) tests nothing.
    const std::vector<eng::Node*> paths =
        getTools().dragged(getStep()) ? getStagePaths(stage) : std::vector<eng::Node*>{};
    const MAKE_HAIR_STEP next =
        stage == kStages ? MAKE_HAIR_DONE : static_cast<MAKE_HAIR_STEP>(MAKE_HAIR_4_COMB + stage);
    onEndCombStroke(touch, paths, getHairChildren(rest), 0, next, stage == kStages,
                    [this, stage] { onStaged(stage); });
}

// The new stage shows at once and the one before goes; the animation only plays beside them.
void MakeHairMakeTool4View::onStaged(int stage) {
    eng::Node* hair = getTouFa();
    DragonBonesView* animation = addArmatureAt(
        hair, "dragonbone/faxing4/toufa4_" + std::to_string(stage), getHairChild("toufa6"), 1);
    onRemoveAfter(animation, kStageAnimation, [] {});
    if (eng::Node* shown = getHairChild("toufa" + std::to_string(stage)))
        shown->setOpacity(255);
    if (eng::Node* replaced =
            getHairChild(stage == 1 ? "toufa" : "toufa" + std::to_string(stage - 1)))
        replaced->setVisible(false);
}
