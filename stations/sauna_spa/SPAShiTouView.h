#pragma once

#include <cstdint>
#include <map>

#include "engine/base/WeakPtr.h"
#include "framework/views/LumoBaseView.h"

// The spa's stone picker: each stone tapped flies into the tray stone of its tag on the tool
// bar; the last one to arrive closes the picker and starts the tray's squash loop. Several
// stones may fly at once, and several fingers may hold one each: a stone is pressed per touch and
// flies on the release of its own finger. Takes every touch.
class SPAShiTouView : public LumoBaseView {
  public:
    static constexpr float kLiftScale = 1.1f;
    static constexpr float kLiftDuration = 0.5f;
    static constexpr float kFlyDuration = 0.5f;
    static constexpr float kSettleDuration = 0.2f;
    // Stone opacities: waiting, picked and flying, gone.
    static constexpr uint8_t kWaiting = 255;
    static constexpr uint8_t kFlying = 254;
    static constexpr uint8_t kGone = 0;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;

    // Closes the picker once every stone is gone.
    void onDecodeEnd();

  protected:
    bool pressesPerTouch() const override { return true; }

  private:
    // The stone of the touch back to waiting, when it holds one.
    void putBack(int touchId);

    // The stone each finger holds, by touch id.
    std::map<int, eng::WeakPtr<eng::Node>> pressed_;
};
