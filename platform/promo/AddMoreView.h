#pragma once

#include <string>
#include <vector>

#include "framework/views/LumoBaseView.h"

struct APP_TYPE;

// The three promoted apps that pop out of the title screen's more-games button: one of the "new"
// list, then two distinct ones of the "hot" list, filled one at a time; once all three show their
// icons they wobble in turn. A press within 75 units of an icon, or on its press area, opens that
// app.
class AddMoreView : public LumoBaseView {
  public:
    static constexpr int kPollTag = 1203;
    static constexpr int kSlots = 3;
    static constexpr float kIconRetry = 0.1f;
    static constexpr float kHitDiameter = 150;
    static constexpr const char* kLayout = "apps/add_more_anim_node.csb";

    static AddMoreView* create();

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // True when the point, taken into the node's parent, lies strictly within diameter / 2 of the
    // node's position; false for a missing, hidden or transparent node or one under a hidden
    // ancestor.
    virtual bool getIsClickNodeCircle(eng::Node* node, const eng::Vec2& point, float diameter);

    // Takes the next slot.
    void addIcon();
    // Shows entry `index` of the "new" (hot false) or "hot" list in `slot`, or waits for its icon.
    void addIcon(eng::Node* slot, bool hot, int index);
    int getSuiJiShu();
    void getHttp();
    // Shows the view and plays the pop-out timeline once.
    void play_anim();

  private:
    eng::Node* nameOf(const eng::Node* slot) const;
    void startWobble();

    std::vector<int> appPool_;
    int iconCount_ = 0;
    int currentApp_ = -1;
    std::vector<const eng::Node*> logged_;
};
