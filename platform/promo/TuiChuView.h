#pragma once

#include "framework/views/SUIView.h"

// The exit dialog of the back key; it removes itself when closed.
class TuiChuView : public SUIView {
  public:
    static TuiChuView* create();

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
