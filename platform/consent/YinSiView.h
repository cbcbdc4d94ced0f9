#pragma once

#include "framework/views/LumoBaseView.h"

// The privacy-consent dialog: the current screen until the player agrees. It acts when a touch
// starts, and only once its boxes have finished opening.
class YinSiView : public LumoBaseView {
  public:
    static constexpr const char* kLayout = "yinsizhengce_res/yinsi_view_shu.csb";
    static constexpr const char* kOpenSound = "yinsizhengce_res/tanchukuang.mp3";
    static constexpr const char* kButtonSound = "yinsizhengce_res/tanjinkuang.mp3";

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

  private:
    // A child of the UI node, or null with one log line when the layout lacks it.
    eng::Node* findBox(const char* name) const;
    eng::Node* findIn(eng::Node* box, const char* name) const;

    void onAgree(eng::Node* box, eng::Node* permission);
    void onOk(eng::Node* permission, eng::Node* toggleOff);

    bool touchEnabled = false;
};
