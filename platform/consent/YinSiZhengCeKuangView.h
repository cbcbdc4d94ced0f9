#pragma once

#include "engine/base/WeakPtr.h"
#include "framework/views/SUIView.h"

namespace eng {
class ScrollArea;
}

// The policy text viewer, full-screen on the running scene above every root layer: a close bar
// over a vertically scrolling text. While the text has not arrived it shows a spinner and asks
// the text service again every 0.5 s. It takes every touch and hands drags to its scroll area.
class YinSiZhengCeKuangView : public SUIView {
  public:
    static constexpr const char* kBackgroundLayout =
        "yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb";
    static constexpr const char* kContentLayout = "yinsizhengcekuang/yinsizhengcekuang_shu.csb";
    static constexpr const char* kCloseLayout = "yinsizhengcekuang/yinsizhengcekuang_shu_close.csb";
    static constexpr const char* kSpinnerPicture = "yinsizhengcekuang/video_loading.png";
    static constexpr float kPollInterval = 0.5f;
    static constexpr float kSpinnerTurnSeconds = 8;
    static constexpr float kTextWidth = 640;
    static constexpr float kTextPadding = 50;
    // Opened over a promotion page or the exit dialog, whose listeners come before every pop-up
    // (down to -11), the viewer lies on top of them and must be asked first.
    static constexpr int kTouchPriorityOverPromotion = -12;

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    eng::Node* getUINode() const override { return contentNode_.get(); }
    void setUINode(eng::Node* node) override { contentNode_ = node; }

    // Moves the close bar below the strip above the safe area and blacks that strip out.
    void addBuJu();
    // Shows the service's text, or asks for it and tries again in 0.5 s.
    void addNeiRong();

    eng::Node* getCloseNode() const { return closeNode_.get(); }

  protected:
    int touchPriority() const override;

  private:
    // Height of the window strip above the safe area, in whole units.
    static float topInset();
    eng::ScrollArea* getScrollView() const;
    // Sizes the scrolled content to the text's height, from its top or keeping the view where
    // it is below the content's top.
    void placeText(bool atTop);

    eng::WeakPtr<eng::Node> closeNode_;
    eng::WeakPtr<eng::Node> contentNode_;
    float contentBaseY_ = 0;  // the layout's place before it is raised to the content's top
};
