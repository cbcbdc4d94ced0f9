#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "framework/toolkit/LumoDropView.h"

// When a drag may start off a tool bar.
enum TOOL_DROP_TYPE : int {
    TOOL_DROP_ON_TOUCH = 1,
    TOOL_DROP_ON_MOVE = 2,
};

// Where an item of a tool bar stood when the bar entered the scene.
struct TOOLPOSITION {
    std::string name;  // group name followed by item name
    int tag = -1;
    eng::Vec2 position;
    float rotation = 0;
};

// Base of every station's tool bar. The UI node's child "tool" holds groups whose children are
// the items; an item's shadow is a sibling "yingzi" with its tag. A touch on an item is a tap
// (release within 50 units) or a drag, handed to the four hooks the stations override. The bar
// holds one press at a time, that of the finger whose touch it claimed (the base view's rule): a
// second finger is not claimed, so it neither restarts nor ends the first one's press.
class LumoToolView : public LumoDropView {
  public:
    static constexpr int kTapSlop = 50;
    static constexpr float kDragStartDistance = 60;
    static constexpr float kJumpHeight = 50;
    static constexpr float kJumpDuration = 0.5f;

    virtual bool onToolDropBegan(eng::Touch* touch);
    virtual void onToolDropMoved(eng::Touch* touch);
    virtual void onToolDropEnded(eng::Touch* touch);
    virtual void onToolClick(eng::Touch* touch);
    virtual void onCloseHeZi(const std::string& key);
    virtual bool getIsVertical() const { return isVertical_; }
    virtual void setIsVertical(bool vertical) { isVertical_ = vertical; }
    virtual TOOL_DROP_TYPE getDropType() const { return dropType_; }
    virtual void setDropType(TOOL_DROP_TYPE type) { dropType_ = type; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Every item back in place, still, opaque and white; every box closed.
    void onInitTool();
    // The first item of that name hops for ever; its shadow turns transparent meanwhile.
    void onForeverJumpTool(const std::string& name, bool resetFirst);
    // Tap feedback on the click node: one hop, or a lift of 30 units.
    void onToolClickJump();
    void onToolClickMove();
    // Redraws the boxes (items ending "kai" and "guan") after a tap on `item`, or all closed.
    void onDecodeHeZiState(eng::Node* item);

    // The box key of an item name: the name without its separator and "kai" or "guan". None for
    // other names and for names too short to hold a separator and the ending.
    static std::optional<std::string> getHeZiKey(const std::string& name);

    eng::Node* getToolNode() const;

  protected:
    // A second finger is left to the views below.
    bool claimsOtherTouches() const override { return false; }

    eng::Vec2 startPoint_;
    std::vector<TOOLPOSITION> toolPositions_;
    bool isVertical_ = false;
    TOOL_DROP_TYPE dropType_ = TOOL_DROP_ON_MOVE;
};
