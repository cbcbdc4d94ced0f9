#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Node;
class Touch;
}  // namespace eng
class LumoToolView;

// How the tool of a step is shown to the player.
enum class ToolLight {
    Hop,     // white, hops for ever, sparkles with "dress.mp3"
    Wobble,  // white, rocks between 20 and -20 degrees every 0.3 s, no sparkles (large tools)
    None,    // stays grey: a tool that works without being pointed at
};

// One tool of a bar: the item's name, the steps it can be dragged in, the picture of its drag
// copy and its working point as factors of the copy's size (x of its width, y of its height;
// a slanted tip also takes x from the height).
struct ToolRow {
    std::string name;
    std::vector<int> steps;
    std::string copyPicture;
    eng::Vec2 tipFactors;
    ToolLight light = ToolLight::Hop;
    float tipXFromHeight = 0;
};

// The tools of one bar, in the order the bar tries them.
//
// For station authors, a bar keeps one table and lets it answer the recurring questions:
//   ToolTable tools_{*this, "tool/tool1", {{"pentou", {2}, "2/1/dh4.png", {-0.62f, 0.51f}},
//                                          {"maojin", {3, 5}, "2/1/dh6.png", {-0.3f, 0.5f}}}};
//   void changeStep(int step) { tools_.light(tools_.nameFor(step)); }
//   bool onToolDropBegan(eng::Touch* t) override {
//       const ToolRow* row = tools_.find(station()->step(), getClickNode());
//       if (!row) return false;
//       setDropNode(getClickNode());
//       onDropBegin(t, row->copyPicture, false, false);
//       return true;
//   }
//   void onToolDropMoved(eng::Touch* t) override { eng::Vec2 tip = tools_.tip(t); ... }
// The table holds a reference to its bar, so it is a member of the bar.
class ToolTable {
  public:
    static constexpr float kWobbleAngle = 20;
    static constexpr float kWobbleStep = 0.3f;

    ToolTable(LumoToolView& bar, std::string groupPath, std::vector<ToolRow> rows);

    const std::vector<ToolRow>& rows() const { return rows_; }
    // The first row, in table order, of an item named like `item` that works in `step`; null
    // when there is none (or no item).
    const ToolRow* find(int step, const eng::Node* item) const;
    const ToolRow* find(int step, const std::string& name) const;
    // The first row of the drag's item (the bar's drop node) that works in `step`.
    const ToolRow* dragged(int step) const;
    // The name of the first row working in `step`; empty when none does.
    std::string nameFor(int step) const;

    // Every tool back in place (LumoToolView::onInitTool), every item of the group grey, then
    // the item `name` white and shown by its row's light. An empty or unknown name leaves every
    // item grey.
    void light(const std::string& name);

    // The working point of the drag: the touch location plus the copy's content size times the
    // row's factors times the copy's scale (and the height's share of x). The touch location
    // itself without a copy.
    static eng::Vec2 tip(const ToolRow& row, const eng::Vec2& touch, const eng::Node* copy);
    // The same for the bar's current drag, with the row of its drop node; the touch location
    // when no row matches.
    eng::Vec2 tip(int step, eng::Touch* touch) const;

    eng::Node* group() const;

  private:
    LumoToolView& bar_;
    std::string groupPath_;
    std::vector<ToolRow> rows_;
};
