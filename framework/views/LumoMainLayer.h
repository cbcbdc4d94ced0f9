#pragma once

#include "engine/base/WeakPtr.h"
#include "engine/scene/Layer.h"

// The root layer that holds the current screen.
class LumoMainLayer : public eng::Layer {
  public:
    static LumoMainLayer* getInstance();

    // The current screen; null once that screen is gone (the scene switch empties the layer
    // before the next screen is added).
    virtual eng::Node* getUINode() const { return uiNode_.get(); }
    virtual void setUINode(eng::Node* node) { uiNode_ = node; }

    // Adds `view` and makes it the current screen; null is ignored.
    void addUINode(eng::Node* view);

  private:
    eng::WeakPtr<eng::Node> uiNode_;
};
