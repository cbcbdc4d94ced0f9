#pragma once

#include <vector>

#include "framework/views/SUIView.h"

struct APP_TYPE;

// The exit dialog of the back key: over everything it dims the screen, slides in and offers up
// to three promoted games of the exit list, more games (the more-apps page on top), leaving the
// app through the Java part and closing.
class TuiChuView : public SUIView {
  public:
    static constexpr int kPollTag = 1201;
    // Asked before the pop-ups at -4; a more-apps page opened over it listens at -11.
    static constexpr int kTouchPriority = -10;
    static constexpr int kMostApps = 3;

    static TuiChuView* create();

    void onRun() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Takes the next slot.
    void addIcon();
    // Shows exit-list entry `index` in `slot`, or waits 0.1 s for its icon and tries again.
    void addIcon(eng::Node* slot, int index);
    int getSuiJiShu();
    void getHttp();

  private:
    eng::Node* slots() const;
    void fillPool();

    bool touchEnabled_ = true;
    std::vector<int> appPool_;
    int currentApp_ = -1;
    int iconCount_ = 0;
    // Slots whose icon is awaited and already logged, so a wait logs once.
    std::vector<const eng::Node*> waitLogged_;
};
