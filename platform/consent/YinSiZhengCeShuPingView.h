#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen's privacy-policy button: a release on the shown variant, after a press on it,
// opens the policy text viewer. Touches that miss it go on to the rest of the screen.
class YinSiZhengCeShuPingView : public LumoBaseView {
  public:
    static constexpr const char* kLayout = "yinsizhengce/yinsizhengce_shuping.csb";
    // Tag of the button variant that is shown.
    static constexpr int kShownTag = 1;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Shows only the variant tagged 1.
    void addAction();

  private:
    eng::Node* getVariants() const;
};
