#pragma once

#include "engine/input/Touch.h"
#include "engine/render/TiledNode.h"
#include "framework/views/LumoListenerHandle.h"

// The transition overlay of a scene switch: two full-window pictures fade in, every touch that
// reaches the scene-graph listeners is taken and swallowed, and onClear breaks the overlay into
// tiles and removes it.
class LoadingView : public eng::TiledNode {
  public:
    static constexpr float kFadeIn = 0.5f;
    static constexpr float kClearDuration = 1.5f;
    static constexpr int kClearGrid = 8;

    static LoadingView* create();

    void onEnter() override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled(eng::Touch* touch, eng::Event* event);

    // An 8 x 8 diagonal tile fade-out of 1.5 s, then the overlay removes itself.
    void onClear();

  private:
    void addPictures();

    LumoListenerHandle listener_;
};
