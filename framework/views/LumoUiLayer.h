#pragma once

#include "framework/views/LumoBaseView.h"

// The root layer of panels and pop-ups, opened and closed with addSUINode / removeSUINode.
class LumoUiLayer : public LumoBaseView {
  public:
    static LumoUiLayer* getInstance();
};
