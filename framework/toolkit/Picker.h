#pragma once

#include <string>

#include "engine/base/Types.h"

namespace eng {
class Node;
}
class LumoBaseView;

// Where a picker lives in its view's layout and how it moves.
struct PickerSetup {
    std::string group;          // path of the group from the view's UI node, "tool/tool1"
    std::string button;         // the picker button, a child of the group
    std::string item;           // the name every item button of the group shares
    std::string sure = "sure";  // the confirm button, a child of the group
    bool pulse = false;         // the button pulses (1.1, 0.8) while it waits for its tap
    bool settleOnTap = false;   // a tap stops the button's actions and puts it at scale 1
    float slideFrom = 680;      // the button comes in from this far right of its place
    eng::Vec2 exitTo{0, -300};  // where the group goes when it leaves
    bool hideOnExit = false;    // the group is hidden once there, so its items take no taps
};

// One picker of a tool bar: the button slides in and gets the tapping hand, a tap on it lets the
// items fly out of it, a tap on an item chooses it (grey; the others white), "sure" appears with
// the first choice and its tap sends the group away.
//
// For station authors (the view holds its pickers as members, created with the view):
//   Picker robes_{*this, {"tool/tool1", "yifu", "yifu_ui", "sure", true, true}};
//   void onRun() override { addLayout(...); Picker::hideItems(robes_.group()); }
//   void onToolClick(eng::Touch*) override {
//       eng::Node* tapped = getClickNode();
//       if (robes_.isButton(tapped)) robes_.openItems();
//       else if (robes_.isItem(tapped)) { data->setYuPaoNum(robes_.choose(tapped));
//                                          station()->addYiFu(); robes_.confirm(); }
//       else if (robes_.isSure(tapped)) { squash; station()->changeStep(NEXT); robes_.leave(); }
//   }
// The picker finds its nodes through the view each time, so it may be built before the layout.
class Picker {
  public:
    static constexpr float kMove = 0.5f;
    static constexpr float kPulseUp = 1.1f;
    static constexpr float kPulseDown = 0.8f;
    // Tag of the group's exit action.
    static constexpr int kExitTag = 0x71c4;

    Picker(LumoBaseView& owner, PickerSetup setup);

    // The button shows, slides in from the right with back-out easing, then gets the tapping
    // hand.
    void enter();
    // The tap on the button: settles it when `settleOnTap` is set, takes the tapping hand away and
    // lets the hidden items fly out of the button to their places. Items already out stay.
    void openItems();
    // The tap on an item: every item of its name white, the tapped one squashed and grey.
    // Returns the item's tag, the number of the choice.
    int choose(eng::Node* item);
    // Shows "sure" with sparkles and a squash, the first time only.
    void confirm();
    // The group moves to its exit place with back-in easing, then is hidden when `hideOnExit`
    // is set. A second call while it moves changes nothing.
    void leave();
    // From leave() on: the group's exit is running, or the group stands at its exit place.
    bool hasLeft() const;

    bool isButton(const eng::Node* node) const;
    bool isItem(const eng::Node* node) const;
    bool isSure(const eng::Node* node) const;

    eng::Node* group() const;
    eng::Node* button() const;
    eng::Node* sure() const;
    const PickerSetup& setup() const { return setup_; }

    // Hides every child of `group` (button, items and "sure"), so nothing of the picker can be
    // tapped before it enters; the group itself stays visible.
    static void hideItems(eng::Node* group);

  private:
    LumoBaseView& owner_;
    PickerSetup setup_;
};
