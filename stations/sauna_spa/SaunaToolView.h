#pragma once

#include "framework/toolkit/LumoToolView.h"

class SaunaView;

// The sauna's tool bar: the robe, cup and fruit pickers. A picker's button slides in when its
// step begins; a tap on it lets the items fly out; a tapped item is the choice (tinted grey) and
// brings up the group's "sure", which moves the station on and sends the group away. Everything
// on the bar is a tap.
class SaunaToolView : public LumoToolView {
  public:
    static constexpr float kSlideDistance = 680;
    static constexpr float kMoveDuration = 0.5f;
    static constexpr float kPulseDuration = 0.5f;
    static constexpr float kPulseBig = 1.1f;
    static constexpr float kPulseSmall = 0.8f;
    static constexpr float kLeaveDrop = -300;
    static constexpr uint8_t kChosenGrey = 166;

    void onRun() override;
    void onToolClick(eng::Touch* touch) override;

    // The picker buttons' entrances.
    void addYiFu();
    void addBeiZi();
    void addShuiGuo();
    // The items' fly-outs.
    void addYiFuList();
    void addBeiZiList();
    void addShuiGuoList();
    // The groups' exits: down out of sight, then hidden, so they take no more taps.
    void removeYiFu();
    void removeBeiZi();
    void removeShuiGuo();

    struct Picker;

  private:
    eng::Node* group(const Picker& picker) const;
    void enter(const Picker& picker);
    void flyOut(const Picker& picker);
    void leave(const Picker& picker);
    void choose(const Picker& picker, eng::Node* item);
    SaunaView* getStation() const;
};
