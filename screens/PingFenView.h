#pragma once

#include "framework/views/LumoUIView.h"

// The rating prompt on the UI layer: confirm hands the request to the Java part and stores
// "has_pingfen"; cancel and close only dismiss it.
class PingFenView : public LumoUIView {
  public:
    static constexpr const char* kLayout = "pingfen_res/PingFen_node.csb";

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
