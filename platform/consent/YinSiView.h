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
    void buildFallbackDialog();
    void onAgree(eng::Node* box, eng::Node* permission);
    void onOk(eng::Node* permission, eng::Node* toggleOff);

    bool touchEnabled_ = false;
};
