#pragma once

#include "framework/views/SUIView.h"

// The exit dialog of the back key: dims the screen over everything, leaves the app through the
// Java part or closes and removes itself. It shows no promoted games.
class TuiChuView : public SUIView {
  public:
    static TuiChuView* create();

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
