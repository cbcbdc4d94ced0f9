/*
 * Answers which tool of a bar belongs to a step, shows that tool to the player, and works out
 * where a dragged tool touches. Lookups scan the rows in order, so the order of the table decides
 * between rows that both match. The table keeps no drag state of its own: dragged and tip read the
 * drop node and the drag copy from the bar, which must have set them first.
 */
#include "framework/toolkit/ToolTable.h"

#include <algorithm>

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/Marker.h"

ToolTable::ToolTable(LumoToolView& bar, std::string groupPath, std::vector<ToolRow> rows)
    : bar_(bar), groupPath_(std::move(groupPath)), rows_(std::move(rows)) {}

eng::Node* ToolTable::group() const {
    return bar_.findUINode(groupPath_);
}

const ToolRow* ToolTable::find(int step, const std::string& name) const {
    for (const ToolRow& row : rows_) {
        // Name and step must match in the same row, so one item can have several rows with
        // different pictures or tips for different steps.
        if (row.name == name &&
            std::find(row.steps.begin(), row.steps.end(), step) != row.steps.end())
            return &row;
    }
    return nullptr;
}

const ToolRow* ToolTable::find(int step, const eng::Node* item) const {
    return item ? find(step, item->getName()) : nullptr;
}

const ToolRow* ToolTable::dragged(int step) const {
    return find(step, bar_.getDropNode());
}

std::string ToolTable::nameFor(int step) const {
    for (const ToolRow& row : rows_) {
        if (std::find(row.steps.begin(), row.steps.end(), step) != row.steps.end())
            return row.name;
    }
    return {};
}

void ToolTable::light(const std::string& name) {
    // Comes first, so the reset acts on the tools of the previous step and not on the one lit
    // below.
    bar_.onInitTool();
    eng::Node* items = group();
    if (!items)
        return;
    for (eng::Node* item : items->getChildren())
        item->setColor(Marker::kGrey);
    if (name.empty())
        return;
    // No step is known here: when a name has several rows, the first one's light is used.
    const auto row = std::find_if(rows_.begin(), rows_.end(),
                                  [&name](const ToolRow& r) { return r.name == name; });
    eng::Node* tool = items->getChildByName(name);
    if (row == rows_.end() || !tool || row->light == ToolLight::None)
        return;
    tool->setColor(Marker::kWhite);
    if (row->light == ToolLight::Wobble) {
        // The angles are absolute, so whatever the starting angle, the tool settles into a swing
        // from 20 to -20 and back in 0.6 s.
        tool->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::RotateTo::create(kWobbleStep, kWobbleAngle),
                                   eng::RotateTo::create(kWobbleStep, -kWobbleAngle)})));
        return;
    }
    bar_.onForeverJumpTool(name, false);
    LumoEffectManager::getInstance()->addDressUpPar(tool);
}

eng::Vec2 ToolTable::tip(const ToolRow& row, const eng::Vec2& touch, const eng::Node* copy) {
    if (!copy)
        return touch;
    const eng::Size& size = copy->getContentSize();
    const float height = size.height * copy->getScaleY();
    // For a 100 x 200 copy at scale 0.5, height is 100; factors (-0.62, 0.51) and no height share
    // put the tip of a touch at (300, 400) at (269, 451).
    return {
        touch.x + size.width * row.tipFactors.x * copy->getScaleX() + height * row.tipXFromHeight,
        touch.y + height * row.tipFactors.y};
}

eng::Vec2 ToolTable::tip(int step, eng::Touch* touch) const {
    const eng::Vec2 location = touch->getLocation();
    const ToolRow* row = dragged(step);
    return row ? tip(*row, location, bar_.getDropingView()) : location;
}
