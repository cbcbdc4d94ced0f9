#pragma once

#include <functional>

#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Layer.h"

// The bottom root layer: the screens' backgrounds, and the Android back key.
class LumoBgLayer : public eng::Layer {
  public:
    static LumoBgLayer* getInstance();

    void onEnter() override;
    void onExit() override;
    // Opens the exit dialog once consent is given, at most one at a time.
    void onKeyReleased(int keyCode, eng::Event* event);
    // Makes the exit dialog; set by the application. Without one the back key does nothing.
    static void setExitDialogFactory(std::function<eng::Node*()> factory);

  private:
    eng::WeakPtr<eng::KeyListener> keyListener_;
};
