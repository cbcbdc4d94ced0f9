#pragma once

#include <vector>

#include "framework/views/LumoBaseView.h"

// The you-may-also-like panel of the show: on the UI layer it freezes the current screen, dims
// it, slides in and offers the "hot" apps one per slot, with more games (the more-apps page on
// top) and a close button that slides it out and unfreezes the screen.
//
// The show opens it with CaiNiXiHuanView::openOnUiLayer(), 1.3 s after it starts; the freeze
// begins at that moment.
class CaiNiXiHuanView : public LumoBaseView {
  public:
    static constexpr int kPollTag = 1202;
    static constexpr uint8_t kSpinnerOpacity = 155;
    static constexpr float kIconRetry = 0.01f;

    static CaiNiXiHuanView* create();
    // A fresh panel added to the UI layer; null when it cannot be made.
    static CaiNiXiHuanView* openOnUiLayer();

    // Pause or resume a node and its whole subtree: actions, timers and touch listeners.
    static void game_pause(eng::Node* node);
    static void game_resume(eng::Node* node);

    void onRun() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Takes the next slot.
    void addIcon();
    // Shows "hot" entry `index` in `slot`, or waits for its icon under the spinner.
    void addIcon(eng::Node* slot, int index);
    int getSuiJiShu();
    void getHttp();

  private:
    eng::Node* slots() const;

    bool touchEnabled_ = true;
    std::vector<int> appPool_;
    int currentApp_ = -1;
    int iconCount_ = 0;
    eng::WeakPtr<eng::Node> spinner_;
    // Slots already logged, so a slot waiting for its icon logs once.
    std::vector<const eng::Node*> logged_;
};
